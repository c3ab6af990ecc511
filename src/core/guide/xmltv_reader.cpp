// The XMLTV reader: a scanner for the part of XML that guides use, chosen over expat and
// QXmlStreamReader for speed (guide_refresh_bench compares them): markup is found with memchr,
// and only programmes, their attributes and their first title and description are decoded. It
// keeps the element names open, so mismatched, stray or missing end tags still make the document
// fail. Comments, CDATA, processing instructions and the document type are passed over; the five
// named entities and character references are decoded, others are kept as written.

#include "core/guide/xmltv_reader.h"

#include "core/guide/guide_sources.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

namespace tiravond::guide_sources {

namespace {

// Just the four characters XML counts as white space. Unlike std::isspace it does not depend on
// the locale, and bytes above 0x7F can be passed as plain char.
bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The lead byte tells the length and each further byte carries six bits: U+00E9 becomes C3 A9,
// U+20AC becomes E2 82 AC. The caller must keep surrogates and values above 0x10FFFF out, since
// nothing is checked here.
void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Appends text with its entities decoded, up to limit bytes of output (the rest is dropped).
void appendDecoded(std::string &out, std::string_view text, std::size_t limit)
{
    while (!text.empty() && out.size() < limit) {
        // Everything before the next ampersand is copied in one go. Without an ampersand amp is
        // npos, and the min turns that into the whole remaining text.
        const auto amp = text.find('&');
        out.append(text.substr(0, std::min(amp, text.size())));
        if (amp == std::string_view::npos)
            return;
        text.remove_prefix(amp);
        const auto semi = text.find(';');
        // A semicolon more than 12 bytes after the ampersand is taken as ordinary text, so a bare
        // "&" in a sentence does not swallow what follows. The empty name matches nothing below
        // and leaves c at 0.
        const std::string_view name =
            semi == std::string_view::npos || semi > 12 ? std::string_view() : text.substr(1, semi - 1);
        char32_t c = 0;
        if (name == "amp")
            c = '&';
        else if (name == "lt")
            c = '<';
        else if (name == "gt")
            c = '>';
        else if (name == "quot")
            c = '"';
        else if (name == "apos")
            c = '\'';
        else if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string_view number = name.substr(hex ? 2 : 1);
            unsigned value = 0;
            const auto [end, error] =
                std::from_chars(number.data(), number.data() + number.size(), value, hex ? 16 : 10);
            // The number must be digits to its end: "&#233;" gives 233, while "&#12x;" stops early
            // and stays as written. Zero is refused because c == 0 means "not decoded", and
            // surrogates because they have no valid UTF-8 form.
            if (error == std::errc() && end == number.data() + number.size() && value > 0 && value <= 0x10FFFF
                && (value < 0xD800 || value > 0xDFFF))
                c = value;
        }
        if (c == 0) { // not an entity we know: kept as written
            // Consuming the ampersand alone guarantees progress and lets the following characters
            // be looked at again, so "&x&lt;" comes out as "&x<".
            out += '&';
            text.remove_prefix(1);
            continue;
        }
        appendUtf8(out, c);
        text.remove_prefix(semi + 1);
    }
}

} // namespace

// All state that must survive between pieces of the document. Outside of tag(), depth equals
// open.size(). The sink is called from within scan(), so programmes already handed over stay
// handed over even if the document fails later.
struct XmltvReader::Parser {
    explicit Parser(Sink s) : sink(std::move(s)) {}

    enum class Capture { None, Title, Description };

    // Handles complete constructs of [p, end); returns where the first incomplete one begins.
    const char *scan(const char *p, const char *const end, bool last)
    {
        // Each round handles either a run of text or one piece of markup and moves p past it only
        // when it is complete. The returned pointer is where the caller must resume, with the same
        // bytes in front of the new ones.
        while (p < end && !failed) {
            if (*p != '<') {
                const char *lt = static_cast<const char *>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
                const char *stop = lt ? lt : end;
                if (!lt && !last) {
                    // Text runs on into the next piece: an entity may be cut; keep the text for
                    // then unless it grows past any text a guide holds.
                    if (end - p < kMostCarry)
                        return p;
                }
                text(std::string_view(p, static_cast<std::size_t>(stop - p)));
                p = stop;
                continue;
            }
            // Once any markup has been met, a byte-order mark is no longer accepted.
            atStart = false;
            const std::size_t left = static_cast<std::size_t>(end - p);
            if (left < 2)
                return last ? fail(p) : p;
            const char second = p[1];
            const char *next = nullptr;
            if (second == '!') {
                // "<![CDATA[" is nine bytes long. With fewer at hand the kinds of "<!" markup
                // cannot be told apart, so a piece ending in "<![CD" waits for more.
                if (left < 9 && !last)
                    return p;
                if (std::string_view(p, std::min<std::size_t>(left, 4)) == "<!--")
                    next = after(p + 4, end, "-->");
                else if (std::string_view(p, std::min<std::size_t>(left, 9)) == "<![CDATA[") {
                    const char *close = find(p + 9, end, "]]>");
                    if (close) {
                        // Character data outside the root element is malformed, even when it is
                        // empty.
                        if (depth == 0)
                            return fail(p);
                        // Entities are not decoded in CDATA: "&amp;" there stands for those five
                        // characters.
                        capture(std::string_view(p + 9, static_cast<std::size_t>(close - p - 9)), false);
                        next = close + 3;
                    }
                } else
                    next = declarationEnd(p, end);
            } else if (second == '?') {
                next = after(p + 2, end, "?>");
            } else {
                next = tagEnd(p, end);
                // The view leaves out both angle brackets: for "<tv>" next is p + 4, so the length
                // is 2.
                if (next && !tag(std::string_view(p + 1, static_cast<std::size_t>(next - p - 2))))
                    return fail(p);
            }
            // No end was found. Before the end of the document that means "wait for more", with
            // the construct scanned again from its start; at the end it means the document was cut
            // short.
            if (!next)
                return last ? fail(p) : p;
            p = next;
        }
        return p;
    }

    const char *fail(const char *p)
    {
        failed = true;
        return p;
    }

    static const char *find(const char *from, const char *end, std::string_view what)
    {
        const std::string_view rest(from, static_cast<std::size_t>(std::max<std::ptrdiff_t>(end - from, 0)));
        const auto at = rest.find(what);
        return at == std::string_view::npos ? nullptr : from + at;
    }
    static const char *after(const char *from, const char *end, std::string_view what)
    {
        const char *at = find(from, end, what);
        return at ? at + what.size() : nullptr;
    }
    // "<!DOCTYPE ...>" and the like, with an internal subset in brackets.
    static const char *declarationEnd(const char *p, const char *end)
    {
        // In "<!DOCTYPE tv [<!ELEMENT tv ANY>]>" the first '>' is met with brackets at 1 and
        // passed over; the last one, back at 0, ends the declaration.
        int brackets = 0;
        for (const char *c = p + 2; c < end; ++c) {
            if (*c == '[')
                ++brackets;
            else if (*c == ']')
                --brackets;
            else if (*c == '>' && brackets <= 0)
                return c + 1;
        }
        return nullptr;
    }
    // Past the '>' of a tag; quoted attribute values may hold '>'.
    static const char *tagEnd(const char *p, const char *end)
    {
        char quote = 0;
        for (const char *c = p + 1; c < end; ++c) {
            const char ch = *c;
            if (quote) {
                // Just the same kind of quote closes a value, so the apostrophe in "it's" does
                // not.
                if (ch == quote)
                    quote = 0;
            } else if (ch == '"' || ch == '\'') {
                quote = ch;
            } else if (ch == '>') {
                return c + 1;
            } else if (ch == '<') {
                return nullptr; // never inside a tag: caught as malformed below
            }
        }
        return nullptr;
    }

    // The inside of a tag, between '<' and '>'. False when malformed.
    bool tag(std::string_view inside)
    {
        if (inside.empty())
            return false;
        if (inside[0] == '/') {
            std::string_view name = inside.substr(1);
            while (!name.empty() && isSpace(name.back()))
                name.remove_suffix(1);
            // The end tag must name the innermost open element exactly, which also refuses a stray
            // end tag once nothing is open.
            if (open.empty() || open.back() != name)
                return false;
            // Runs before the pop, because endElement() compares depth while the closing element
            // is still counted.
            endElement();
            open.pop_back();
            --depth;
            return true;
        }
        // A self-closed element such as "<title/>" goes through the same start and end steps as
        // "<title></title>", so both leave the same state.
        const bool empty = inside.back() == '/';
        if (empty)
            inside.remove_suffix(1);
        std::size_t nameEnd = 0;
        while (nameEnd < inside.size() && !isSpace(inside[nameEnd]))
            ++nameEnd;
        const std::string_view name = inside.substr(0, nameEnd);
        // With the root closed, a further element at depth 0 would be a second root.
        if (name.empty() || (depth == 0 && rootClosed))
            return false;
        // The name is copied because the view points into the piece being scanned, which may be
        // gone when the end tag arrives. Depth is raised before startElement(), which therefore
        // sees the element's own depth, the root being 1.
        open.emplace_back(name);
        ++depth;
        startElement(name, inside.substr(nameEnd));
        if (empty) {
            endElement();
            open.pop_back();
            --depth;
        }
        return true;
    }

    // Decides whether the element just opened begins a programme or a captured text. While a
    // programme is open, a nested element of the same name does not begin another.
    void startElement(std::string_view name, std::string_view attributes)
    {
        if (!inProgramme) {
            if (name == "programme")
                beginProgramme(attributes);
            return;
        }
        if (depth != programmeDepth + 1)
            return; // only the programme's own children count
        // hasTitle is set when the first title ends, so later ones, often other languages, are
        // ignored. An empty first title counts too. Markup nested inside a title lies deeper and
        // returns above, leaving the capture running.
        if (!hasTitle && name == "title") {
            capturing = Capture::Title;
            captureDepth = depth;
        } else if (!hasDescription && name == "desc") {
            capturing = Capture::Description;
            captureDepth = depth;
        }
    }

    // Called with depth still counting the closing element. captureDepth is programmeDepth + 1, so
    // the end of a text and the end of its programme cannot be confused.
    void endElement()
    {
        if (capturing != Capture::None && depth == captureDepth) {
            (capturing == Capture::Title ? hasTitle : hasDescription) = true;
            capturing = Capture::None;
        } else if (inProgramme && depth == programmeDepth) {
            endProgramme();
        }
        // Tested apart from the cases above, since the root may itself be the programme that just
        // ended.
        if (depth == 1)
            rootClosed = true;
    }

    // Takes one run of character data, which need not be the whole text of an element: comments,
    // CDATA and nested tags split it, and capture() joins the runs.
    void text(std::string_view run)
    {
        if (depth == 0) {
            // A byte-order mark may open the document (guides made on Windows often have one);
            // otherwise only white space may stand outside the root.
            if (std::exchange(atStart, false) && run.starts_with("\xEF\xBB\xBF"))
                run.remove_prefix(3);
            if (!std::all_of(run.begin(), run.end(), isSpace))
                failed = true;
            return;
        }
        capture(run, true);
    }

    // Appends to the text being captured, or drops the run when there is none. "Tom &amp; "
    // followed by a CDATA section holding "Jerry" gives "Tom & Jerry".
    void capture(std::string_view run, bool decode)
    {
        if (capturing == Capture::None)
            return;
        std::string &target = capturing == Capture::Title ? title : description;
        // One character past the limit, so the cut can find a character boundary later.
        const std::size_t limit = (capturing == Capture::Title ? kMostTitleBytes : kMostDescriptionBytes) + 4;
        if (target.size() >= limit)
            return;
        if (decode)
            appendDecoded(target, run, limit);
        else
            target.append(run.substr(0, limit - target.size()));
    }

    // Resets what the previous programme left and reads the attributes. An attribute that cannot
    // be read ends the loop without failing the document; the programme is then judged by what was
    // found before it.
    void beginProgramme(std::string_view attributes)
    {
        inProgramme = true;
        programmeDepth = depth;
        hasTitle = hasDescription = false;
        title.clear();
        description.clear();
        channel.clear();
        // start and stop still hold the previous programme's times, so these flags, not the
        // values, tell whether this one has its own.
        bool hasStart = false, hasStop = false, badTime = false;
        while (true) {
            std::size_t at = 0;
            while (at < attributes.size() && isSpace(attributes[at]))
                ++at;
            attributes.remove_prefix(at);
            const auto equals = attributes.find('=');
            if (attributes.empty() || equals == std::string_view::npos)
                break;
            std::string_view key = attributes.substr(0, equals);
            while (!key.empty() && isSpace(key.back()))
                key.remove_suffix(1);
            std::size_t q = equals + 1;
            while (q < attributes.size() && isSpace(attributes[q]))
                ++q;
            if (q >= attributes.size() || (attributes[q] != '"' && attributes[q] != '\''))
                break;
            // Searches for the same quote that opened the value, so the other kind may stand
            // inside it.
            const auto close = attributes.find(attributes[q], q + 1);
            if (close == std::string_view::npos)
                break;
            const std::string_view value = attributes.substr(q + 1, close - q - 1);
            if (key == "channel") {
                appendDecoded(channel, value, 1024);
            } else if (key == "start") {
                hasStart = parseXmltvTime(value, start);
                badTime = badTime || !hasStart;
            } else if (key == "stop") {
                hasStop = parseXmltvTime(value, stop);
                badTime = badTime || !hasStop;
            }
            attributes.remove_prefix(close + 1);
        }
        // A stop equal to the start is refused as well, so the sink gets programmes of positive
        // length. The verdict is kept until endProgramme(), which does the counting.
        timesValid = !badTime && hasStart && hasStop && stop > start;
    }

    // Counts the programme as accepted or skipped, exactly one of the two. A missing title or
    // description does not make it skipped: the sink gets an empty view.
    void endProgramme()
    {
        inProgramme = false;
        // Cut first and trimmed second, so white space left at the cut goes too. The views point
        // into title and description, which the next programme clears.
        const std::string_view keptTitle = trimmed(utf8Prefix(title, kMostTitleBytes));
        const std::string_view keptDescription = trimmed(utf8Prefix(description, kMostDescriptionBytes));
        // Text that is not UTF-8 would show as noise: such a programme is passed over.
        if (!timesValid || channel.empty() || !simdjson::validate_utf8(channel.data(), channel.size())
            || !simdjson::validate_utf8(keptTitle.data(), keptTitle.size())
            || !simdjson::validate_utf8(keptDescription.data(), keptDescription.size())) {
            ++skipped;
            return;
        }
        ++accepted;
        sink(Item{channel, start, stop, keptTitle, keptDescription});
    }

    static std::string_view trimmed(std::string_view text)
    {
        while (!text.empty() && isSpace(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && isSpace(text.back()))
            text.remove_suffix(1);
        return text;
    }

    // The longest text kept waiting for its end while pieces arrive.
    static constexpr std::ptrdiff_t kMostCarry = 64 * 1024;

    Sink sink;
    // The unfinished construct at the end of the last piece, in UTF-8. It is empty when the piece
    // ended on a boundary.
    std::string carry;
    bool failed = false;
    // Nothing of the document handled yet: where a byte-order mark may stand.
    bool atStart = true;
    int depth = 0;
    bool rootClosed = false;
    std::vector<std::string> open;
    bool inProgramme = false;
    int programmeDepth = 0;
    Capture capturing = Capture::None;
    int captureDepth = 0;
    bool hasTitle = false;
    bool hasDescription = false;
    bool timesValid = false;
    std::string channel, title, description;
    qint64 start = 0, stop = 0;
    qint64 accepted = 0, skipped = 0;
};

XmltvReader::XmltvReader(Sink sink) : m_parser(std::make_unique<Parser>(std::move(sink)))
{
}

// Defined here, where Parser is complete: the unique_ptr in the header needs that to delete it.
XmltvReader::~XmltvReader() = default;

// Returns true while the first bytes are still being gathered, though nothing has been parsed by
// then.
bool XmltvReader::feed(const char *data, std::size_t size)
{
    if (m_parser->failed)
        return false;
    if (!m_encodingKnown) {
        m_head.append(data, static_cast<qsizetype>(size));
        settleEncoding(false);
        if (!m_encodingKnown)
            return true;
        // The held bytes go on from the very first, declaration included, which scan() passes over
        // as a processing instruction. Emptying m_head ensures they are fed once.
        const QByteArray head = std::exchange(m_head, QByteArray());
        return feedText(head.constData(), static_cast<std::size_t>(head.size()));
    }
    return feedText(data, size);
}

void XmltvReader::settleEncoding(bool last)
{
    std::string_view head(m_head.constData(), static_cast<std::size_t>(m_head.size()));
    if (head.starts_with("\xEF\xBB\xBF"))
        head.remove_prefix(3); // a byte-order mark says UTF-8; the declaration may still follow
    constexpr std::string_view kOpen = "<?xml";
    const std::size_t close = head.find("?>");
    const bool declared = head.starts_with(kOpen) && head.size() > kOpen.size() && isSpace(head[kOpen.size()]);
    // Waits while the head could still become a declaration: "<?x" does, "<tv" settles at once.
    // The 1024-byte bound stops the wait when no "?>" comes.
    if (!last && close == std::string_view::npos && head.size() < 1024
        && (declared || kOpen.starts_with(head.substr(0, std::min(head.size(), kOpen.size())))))
        return; // the declaration may still be coming
    // Set before the early returns below, so each of them settles on no transcoder and the bytes
    // are parsed as they came.
    m_encodingKnown = true;
    if (!declared || close == std::string_view::npos)
        return;
    const std::string_view declaration = head.substr(0, close);
    const std::size_t key = declaration.find("encoding");
    if (key == std::string_view::npos)
        return;
    // Skips the eight letters of "encoding"; white space is allowed on both sides of the equals
    // sign.
    std::size_t at = key + 8;
    while (at < declaration.size() && isSpace(declaration[at]))
        ++at;
    if (at >= declaration.size() || declaration[at] != '=')
        return;
    ++at;
    while (at < declaration.size() && isSpace(declaration[at]))
        ++at;
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
        return;
    const std::size_t end = declaration.find(declaration[at], at + 1);
    if (end == std::string_view::npos)
        return;
    const std::string_view name = declaration.substr(at + 1, end - at - 1);
    m_transcoder = Utf8Transcoder::forCharset(QByteArrayView(name.data(), static_cast<qsizetype>(name.size())));
}

bool XmltvReader::feedText(const char *data, std::size_t size)
{
    if (m_transcoder) {
        try {
            const QByteArrayView text = m_transcoder->convert(data, size);
            data = text.data();
            size = static_cast<std::size_t>(text.size());
        } catch (const FormatError &) {
            m_parser->failed = true;
            return false;
        }
        // The transcoder's view lives until its next call: the parser keeps what it carries.
    }
    Parser &parser = *m_parser;
    // With nothing carried over, the piece is scanned where it lies and just its unfinished tail
    // is copied. Otherwise the piece must join the tail first, so that the construct is contiguous
    // in memory.
    if (parser.carry.empty()) {
        const char *rest = parser.scan(data, data + size, false);
        parser.carry.assign(rest, static_cast<std::size_t>(data + size - rest));
    } else {
        parser.carry.append(data, size);
        const char *begin = parser.carry.data();
        const char *rest = parser.scan(begin, begin + parser.carry.size(), false);
        // rest points into carry, so the count is taken from begin before the erase moves the
        // bytes.
        parser.carry.erase(0, static_cast<std::size_t>(rest - begin));
    }
    // A construct that never ends (a tag or comment without its close) cannot grow without bound.
    if (parser.carry.size() > 16 * 1024 * 1024)
        parser.failed = true;
    return !parser.failed;
}

// To be called once after the last feed(). Until then a cut-off document cannot be told from one
// still arriving.
bool XmltvReader::finish()
{
    // A document too short to settle its encoding, such as an empty one, is still wholly in
    // m_head.
    if (!m_encodingKnown) {
        settleEncoding(true);
        const QByteArray head = std::exchange(m_head, QByteArray());
        if (!m_parser->failed)
            feedText(head.constData(), static_cast<std::size_t>(head.size()));
    }
    Parser &parser = *m_parser;
    if (!parser.failed && !parser.carry.empty()) {
        const char *begin = parser.carry.data();
        // With last set, an incomplete construct fails instead of waiting, while held text such as
        // the line break after the root is handled. The returned position is therefore not needed.
        parser.scan(begin, begin + parser.carry.size(), true);
        parser.carry.clear();
    }
    // Catches elements left open and a document that had no root at all.
    if (parser.depth != 0 || !parser.rootClosed)
        parser.failed = true;
    return !parser.failed;
}

bool XmltvReader::failed() const
{
    return m_parser->failed;
}

qint64 XmltvReader::accepted() const
{
    return m_parser->accepted;
}

// A programme still open when the document breaks off is in neither count, as counting happens at
// its end tag.
qint64 XmltvReader::skipped() const
{
    return m_parser->skipped;
}

} // namespace tiravond::guide_sources
