/*
 * Generates the media files with ffmpeg and looks them up by extension, channel or language. The
 * fixed file names tie the two halves together: prepare() creates the missing files under these
 * names, and the lookups build the same names and check the disk on each call. A file that exists
 * is taken as finished, so the writers put a file under its final name only once it is complete.
 * The recipes are plain argument lists, in which the order of the sources sets ffmpeg's input
 * numbers.
 */
#include "demo_media.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <cstdlib>

namespace tiravond::demo {

namespace {

// The version in the names makes a changed recipe produce new files instead of reusing old ones.
const QString kLiveStream = QStringLiteral("demo_live_stream_v1_%1.ts");
const QString kMp4Clip = QStringLiteral("demo_movie_v2.mp4");
const QString kMkvClip = QStringLiteral("demo_movie_two_audio_v2.mkv");
const QString kEnglishSubtitles = QStringLiteral("demo_en_v2.srt");
const QString kGermanSubtitles = QStringLiteral("demo_de_v2.srt");

// Two minutes, counted for each ffmpeg run and not for the whole of prepare().
constexpr int kFfmpegTimeoutMs = 120000;

// Adds one generated input to the command line; the first source becomes input 0, the next input
// 1, which is what the -map options refer to.
QStringList videoSource(const char *pattern, int seconds)
{
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("%1=size=320x180:rate=25:duration=%2").arg(QLatin1String(pattern)).arg(seconds)};
}

QStringList toneSource(int frequency, int seconds)
{
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=%1:duration=%2").arg(frequency).arg(seconds)};
}

// -g 25 allows at most 25 frames between keyframes, one second at the source's 25 frames per
// second.
const QStringList kH264 = {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                           QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                           QStringLiteral("-g"), QStringLiteral("25")};
const QStringList kAac = {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("64k")};

// A live channel's stream as broadcasters send it: 640x360 at 25 frames per second with a
// keyframe every 1.52 s exactly (no extra keyframes at scene cuts), its parameter sets repeated
// before every keyframe, tables every 100 ms, and an AAC tone.
QStringList liveStreamRecipe(int variant)
{
    // Needs one pattern for each variant: raising kLiveStreamVariants without adding names here
    // leaves null entries.
    static const char *const patterns[kLiveStreamVariants] = {"testsrc2", "smptehdbars", "testsrc"};
    const QString recipe =
        QStringLiteral("-f lavfi -i %1=size=640x360:rate=25:duration=%2 -f lavfi -i sine=frequency=%3:duration=%2 "
                       "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -b:v 900k -maxrate 900k -bufsize 900k "
                       "-x264-params keyint=38:min-keyint=38:scenecut=0 -c:a aac -b:a 64k -f mpegts -pat_period 0.1");
    // Each arg() call fills the lowest marker left, in all its places, so the length goes to both
    // sources at once. Variant 1 becomes smptehdbars with a 410 Hz tone. Splitting at spaces works
    // only while no single argument contains one.
    return recipe.arg(QLatin1String(patterns[variant % kLiveStreamVariants]))
        .arg(kLiveStreamSeconds)
        .arg(300 + 110 * variant)
        .split(u' ');
}

// 3725 seconds become "01:02:05,000".
QString srtTime(int seconds)
{
    return QStringLiteral("%1:%2:%3,000")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString subtitleText(const QString &line)
{
    QString text;
    int cue = 1;
    // Cues last two seconds with a one-second gap, and none runs past the clip: the last starts at
    // 117 and ends at 119, which makes 40. The cue number is filled in twice, as the index and
    // after the text, so cue 2 shows "Demo subtitle 2" from second 3 to 5.
    for (int start = 0; start + 2 <= kMovieClipSeconds; start += 3, ++cue)
        text += QStringLiteral("%1\n%2 --> %3\n%4 %1\n\n").arg(cue).arg(srtTime(start), srtTime(start + 2), line);
    return text;
}

} // namespace

QString DemoMedia::defaultDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/tiravond-demo-provider/media");
}

QString DemoMedia::path(const QString &name) const { return QDir(m_directory).filePath(name); }

QString DemoMedia::clipFor(const QString &extension) const
{
    const QString name = extension == u"mp4" ? kMp4Clip : extension == u"mkv" ? kMkvClip : QString();
    // The empty name needs its own check: path() would turn it into the folder itself, which
    // exists.
    if (name.isEmpty() || !QFileInfo::exists(path(name)))
        return {};
    return path(name);
}

QString DemoMedia::liveStreamFor(qint64 channelId) const
{
    // abs() keeps the remainder from being negative, so a negative id also names an existing
    // variant. Channel 4 gets variant 1, channel 3 variant 0.
    const QString name = kLiveStream.arg(std::abs(channelId) % kLiveStreamVariants);
    return QFileInfo::exists(path(name)) ? path(name) : QString();
}

QString DemoMedia::subtitleFor(const QString &language) const
{
    const QString name = language == u"en" ? kEnglishSubtitles : language == u"de" ? kGermanSubtitles : QString();
    if (name.isEmpty() || !QFileInfo::exists(path(name)))
        return {};
    return path(name);
}

// Runs ffmpeg only if the final file is missing, and blocks until it ends. `arguments` holds the
// inputs and output options; the output path is added last, as ffmpeg expects. `error` must not be
// null.
bool DemoMedia::makeClip(const QString &name, const QStringList &arguments, QString *error) const
{
    if (QFileInfo::exists(path(name)))
        return true;
    // ffmpeg writes next to the final name; only a finished clip is renamed into place.
    const QString partial = path(QStringLiteral("partial_") + name);
    QProcess ffmpeg;
    // Merges stderr, where ffmpeg writes its messages, into the output that readAll() returns for
    // the error text.
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                                       QStringLiteral("error"), QStringLiteral("-nostdin"),
                                                       QStringLiteral("-y")}
                                               + arguments + QStringList{partial});
    if (!ffmpeg.waitForStarted()) {
        *error = QStringLiteral("ffmpeg could not be started (is it installed?)");
        return false;
    }
    if (!ffmpeg.waitForFinished(kFfmpegTimeoutMs) || ffmpeg.exitStatus() != QProcess::NormalExit
        || ffmpeg.exitCode() != 0) {
        *error = QStringLiteral("ffmpeg failed on %1: %2").arg(name, QString::fromLocal8Bit(ffmpeg.readAll()).trimmed());
        QFile::remove(partial);
        return false;
    }
    // QFile::rename does not overwrite, so a file that has appeared under the final name has to go
    // first.
    QFile::remove(path(name));
    return QFile::rename(partial, path(name));
}

bool DemoMedia::writeSubtitles(const QString &name, const QString &text) const
{
    if (QFileInfo::exists(path(name)))
        return true;
    // QSaveFile writes to a temporary file and moves it into place in commit(), so a failed write
    // leaves nothing that a later start would take for finished.
    QSaveFile file(path(name));
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0 && file.commit();
}

// The folder comes first, since neither writer creates it. The subtitles need no ffmpeg and come
// before the clips, so they exist even where ffmpeg is missing. The first failure ends the run,
// and a later call continues with what is still missing.
bool DemoMedia::prepare(QString *error)
{
    if (!QDir().mkpath(m_directory)) {
        *error = QStringLiteral("cannot create %1").arg(m_directory);
        return false;
    }
    if (!writeSubtitles(kEnglishSubtitles, subtitleText(QStringLiteral("Demo subtitle")))
        || !writeSubtitles(kGermanSubtitles, subtitleText(QStringLiteral("Untertitel")))) {
        *error = QStringLiteral("cannot write subtitles into %1").arg(m_directory);
        return false;
    }
    // Without explicit maps ffmpeg would pick a single audio stream and drop the second tone.
    // Input 0 is the video, 1 the 330 Hz tone tagged as English, 2 the 660 Hz tone tagged as
    // German.
    const QStringList two = {QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-map"),
                             QStringLiteral("1:a"), QStringLiteral("-map"), QStringLiteral("2:a")};
    for (int variant = 0; variant < kLiveStreamVariants; ++variant) {
        if (!makeClip(kLiveStream.arg(variant), liveStreamRecipe(variant), error))
            return false;
    }
    // faststart moves the MP4 index to the front of the file, so a player can begin before it has
    // the end. The Matroska clip is made only if this one succeeds.
    return makeClip(kMp4Clip,
                    videoSource("testsrc2", kMovieClipSeconds) + toneSource(330, kMovieClipSeconds) + kH264 + kAac
                        + QStringList{QStringLiteral("-movflags"), QStringLiteral("+faststart"), QStringLiteral("-f"),
                                      QStringLiteral("mp4")},
                    error)
        && makeClip(kMkvClip,
                    videoSource("testsrc2", kMovieClipSeconds) + toneSource(330, kMovieClipSeconds)
                        + toneSource(660, kMovieClipSeconds) + two + kH264 + kAac
                        + QStringList{QStringLiteral("-metadata:s:a:0"), QStringLiteral("language=eng"),
                                      QStringLiteral("-metadata:s:a:0"), QStringLiteral("title=English"),
                                      QStringLiteral("-metadata:s:a:1"), QStringLiteral("language=ger"),
                                      QStringLiteral("-metadata:s:a:1"), QStringLiteral("title=Deutsch"),
                                      QStringLiteral("-f"), QStringLiteral("matroska")},
                    error);
}

} // namespace tiravond::demo
