// libFuzzer target: the streamed catalog scanner with the record mappers behind it, the
// category list reader and the series information reader. Runs without an event loop.
//
// Input: one control byte, then a provider body. The control byte picks the piece size, so
// the same body is also fed split; both runs must end the same way.

#include "core/catalog_stream.h"
#include "core/json_util.h"
#include "core/provider_records_p.h"
#include "core/subtitle_tracks_p.h"

#include <simdjson.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>

using namespace tiravond;

namespace {

const IptvProfile kProfile{QStringLiteral("http://portal.test:8080/"), QStringLiteral("user name"), QStringLiteral("p\u00e4ss")};
const CategoryMap kCategories{{QStringLiteral("1"), QStringLiteral("One")}, {QStringLiteral(""), QStringLiteral("Blank")}};

// Scans the body in pieces of the given size (0: whole) and maps every record three ways.
std::string scan(const char *data, std::size_t size, std::size_t piece)
{
    std::string outcome;
    try {
        CatalogStreamScanner scanner([&outcome](simdjson::dom::object record) {
            outcome += simdjson::minify(record);
            outcome += '\n';
            // Every mapper takes any record: an odd field type costs the field, never the catalog.
            outcome += _liveItem(record, kProfile, kCategories).name.toStdString();
            outcome += _vodItem(record, kProfile, kCategories).name.toStdString();
            outcome += _seriesItem(record, kCategories).name.toStdString();
            outcome += '\n';
        });
        if (piece == 0) {
            scanner.feed(data, size);
        } else {
            for (std::size_t at = 0; at < size; at += piece)
                scanner.feed(data + at, std::min(piece, size - at));
        }
        scanner.finish();
        outcome += "end";
    } catch (const IptvNetworkException &e) {
        outcome += "network: " + e.message().toStdString();
    } catch (const FormatError &e) {
        outcome += "format: " + e.message().toStdString();
    }
    return outcome;
}

void readWhole(const char *data, std::size_t size)
{
    (void)_categoryMap(QByteArray(data, static_cast<qsizetype>(size)));

    simdjson::dom::parser parser;
    json::Element root;
    if (parser.parse(data, size, true).get(root))
        return;
    (void)_episodesOf(root, kProfile);
    (void)_movieDetailsOf(root);
    (void)_seriesDetailsOf(root, kProfile);
    (void)_subtitleTracksDeep(root);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t piece = 1 + bytes[0] % 17;
    const char *body = reinterpret_cast<const char *>(bytes + 1);
    const std::size_t length = size - 1;

    const std::string whole = scan(body, length, 0);
    const std::string split = scan(body, length, piece);
    if (whole != split) {
        std::fprintf(stderr, "split at %zu changed the outcome:\n--- whole\n%s\n--- split\n%s\n", piece, whole.c_str(),
                     split.c_str());
        std::abort();
    }
    readWhole(body, length);
    return 0;
}
