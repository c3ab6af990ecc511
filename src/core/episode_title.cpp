/*
 * Turns the names of series episodes into display titles with a uniform episode code. A name is
 * cut at the first series separator, and the remainder is split into a code and the leftover
 * words, which are then joined again in one of two orders. The player form keeps the series in
 * front, while the card form leads with the code. Items that are not playable episodes, or whose
 * name has no separator, keep their name unchanged.
 */
#include "core/episode_title.h"

#include <QRegularExpression>

namespace tiravond {

namespace {

// The separator episodeItem puts between the series' name and the episode's title.
const QString kSeriesSeparator = QStringLiteral(" \u2014 ");
const QString kLabelSeparator = QStringLiteral(" \u00B7 ");

const QRegularExpression &codePattern()
{
    // S1E2, S01E02, s01 e02, S01.E02, (S01E02); not inside a longer word or number.
    static const QRegularExpression pattern(
        QStringLiteral("(?<![\\p{L}\\p{N}])[(\\[]?\\s*S(\\d{1,3})\\s*[._-]?\\s*E(\\d{1,4})(?!\\d)\\s*[)\\]]?"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

bool isSeparator(QChar c)
{
    return c.isSpace() || c == u'-' || c == u'\u2013' || c == u'\u2014' || c == u':' || c == u'\u00B7' || c == u'|'
           || c == u'.' || c == u',' || c == u'_';
}

QString trimSeparators(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isSeparator(text.at(from)))
        ++from;
    // Stopping at from keeps a text made only of separators from running past its start; it yields
    // an empty string.
    while (to > from && isSeparator(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

// Pads both numbers to at least two digits and never cuts them: 1 and 2 give S01E02, 1 and 120
// give S01E120.
QString code(int season, int episode)
{
    return QStringLiteral("S%1E%2").arg(season, 2, 10, QLatin1Char('0')).arg(episode, 2, 10, QLatin1Char('0'));
}

bool isEpisode(const IptvItem &item)
{
    // A series entry without a stream address is not an episode, so its name is left alone.
    return item.kind == MediaKind::series && item.streamUrl && !item.streamUrl->isEmpty();
}

} // namespace

// A code found in the title wins over the season and episode number passed in, which serve only
// when the title has none.
EpisodeTitle splitEpisodeTitle(const QString &seriesName, const QString &title, const std::optional<QString> &season,
                               const QString &episodeNumber)
{
    EpisodeTitle result;
    QString text = title.trimmed();
    const QString series = seriesName.trimmed();
    // The series' name in front, followed by a separator or nothing: said once already.
    if (!series.isEmpty() && text.startsWith(series, Qt::CaseInsensitive)
        && (text.size() == series.size() || isSeparator(text.at(series.size()))))
        text = text.mid(series.size());
    const QRegularExpressionMatch match = codePattern().match(text);
    if (match.hasMatch()) {
        result.code = code(match.captured(1).toInt(), match.captured(2).toInt());
        // With the code gone, capturedStart marks the seam between the text before it and the text
        // after it, which the two cuts below rely on.
        text.remove(match.capturedStart(), match.capturedLength());
    } else {
        bool seasonOk = false;
        bool episodeOk = false;
        // A missing season leaves seasonOk false, so no code is made from the episode number
        // alone.
        const int s = season ? season->trimmed().toInt(&seasonOk) : 0;
        const int e = episodeNumber.trimmed().toInt(&episodeOk);
        if (seasonOk && episodeOk && s >= 0 && e >= 0)
            result.code = code(s, e);
    }
    // What stood on both sides of the code, joined by one separator.
    const QString before = trimSeparators(text.left(match.hasMatch() ? match.capturedStart() : text.size()));
    const QString after = match.hasMatch() ? trimSeparators(text.mid(match.capturedStart())) : QString();
    // "Pilot (S1E2) Part 2" gives "Pilot - Part 2"; an empty side adds no separator.
    result.rest = before.isEmpty() ? after : after.isEmpty() ? before : before + QStringLiteral(" - ") + after;
    return result;
}

QString episodeLabel(const EpisodeTitle &title)
{
    if (title.code.isEmpty())
        return title.rest;
    return title.rest.isEmpty() ? title.code : title.code + kLabelSeparator + title.rest;
}

QString playerTitle(const IptvItem &item)
{
    const qsizetype cut = item.name.indexOf(kSeriesSeparator);
    if (!isEpisode(item) || cut < 0)
        return item.name;
    const QString series = item.name.left(cut);
    const QString label = episodeLabel(splitEpisodeTitle(series, item.name.mid(cut + kSeriesSeparator.size())));
    return label.isEmpty() ? series : series + kSeriesSeparator + label;
}

QString cardTitle(const IptvItem &item)
{
    const qsizetype cut = item.name.indexOf(kSeriesSeparator);
    if (!isEpisode(item) || cut < 0)
        return item.name;
    const QString series = item.name.left(cut);
    const EpisodeTitle title = splitEpisodeTitle(series, item.name.mid(cut + kSeriesSeparator.size()));
    if (title.code.isEmpty())
        return title.rest.isEmpty() ? series : series + kSeriesSeparator + title.rest;
    // The series' name appears only when the code has no title beside it: "Harbor — S1E2 Pilot"
    // gives "S01E02 · Pilot", and "Harbor — S1E2" gives "S01E02 · Harbor".
    return title.code + kLabelSeparator + (title.rest.isEmpty() ? series : title.rest);
}

} // namespace tiravond
