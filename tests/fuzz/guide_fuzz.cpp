// libFuzzer target: the guide's readers. The input is fed to the XMLTV reader whole and split
// into pieces (the control byte picks their size), and both runs must hand over the same
// programmes and end the same way; every programme must hold valid, bounded UTF-8 and a stop
// after its start. The same bytes also go through the player API listing reader.

#include "core/guide/guide_sources.h"
#include "core/guide/xmltv_reader.h"

#include <simdjson.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace tiravond;
using namespace tiravond::guide_sources;

namespace {

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "guide_fuzz: %s\n", what);
        std::abort();
    }
}

std::string read(const char *data, std::size_t size, std::size_t piece)
{
    std::string outcome;
    XmltvReader reader([&outcome](const XmltvReader::Item &item) {
        check(item.stop > item.start, "a programme ends before it starts");
        check(!item.channel.empty(), "a programme without a channel");
        check(item.title.size() <= XmltvReader::kMostTitleBytes, "a title over its limit");
        check(item.description.size() <= XmltvReader::kMostDescriptionBytes, "a description over its limit");
        for (const std::string_view text : {item.channel, item.title, item.description})
            check(simdjson::validate_utf8(text.data(), text.size()), "text that is not UTF-8");
        outcome.append(item.channel).append(1, '\x1f').append(std::to_string(item.start)).append(1, '-');
        outcome.append(std::to_string(item.stop)).append(1, '\x1f').append(item.title).append(1, '\x1f');
        outcome.append(item.description).append(1, '\n');
    });
    bool ok = true;
    if (piece == 0) {
        ok = reader.feed(data, size);
    } else {
        for (std::size_t at = 0; at < size; at += piece)
            ok = reader.feed(data + at, std::min(piece, size - at)) && ok;
    }
    ok = reader.finish() && ok;
    outcome += ok ? "ok" : "failed";
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t piece = 1 + bytes[0] % 61;
    const char *data = reinterpret_cast<const char *>(bytes + 1);
    const std::size_t length = size - 1;

    const std::string whole = read(data, length, 0);
    const std::string split = read(data, length, piece);
    check(whole == split, "a split document reads differently");

    const QByteArray body(data, static_cast<qsizetype>(length));
    const QList<Programme> programmes = listingsFromReply(body, QStringLiteral("k"), QTimeZone::utc());
    for (qsizetype i = 0; i < programmes.size(); ++i) {
        check(programmes[i].stop > programmes[i].start, "a listing ends before it starts");
        check(i == 0 || programmes[i - 1].start < programmes[i].start, "listings out of order");
    }
    return 0;
}
