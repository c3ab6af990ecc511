#pragma once

#include <QString>
#include <QStringList>

namespace tiravond::demo {

// Length of the movie and episode clips: long enough to try resuming (20 s) and the
// periodic progress save (12 s). The continue-watching list keeps a position only from
// 20 s up to 45 s before the end, so a shorter clip could never stay in it.
inline constexpr int kMovieClipSeconds = 120;
// Live channels loop a stream of this length; a few variants are spread over the channels.
inline constexpr int kLiveStreamSeconds = 60;
inline constexpr int kLiveStreamVariants = 3;

// The playable media: clips made once by ffmpeg into a folder and reused on later starts.
class DemoMedia {
public:
    explicit DemoMedia(QString directory) : m_directory(std::move(directory)) {}

    // Makes the clips and subtitle files that are missing. Returns false with a reason
    // when ffmpeg is missing or fails; files made before stay usable.
    bool prepare(QString *error);

    const QString &directory() const { return m_directory; }
    // The clip served for a container extension ("mp4", "mkv"); empty when there is none.
    QString clipFor(const QString &extension) const;
    // The looped MPEG-TS stream of a live channel; empty when there is none.
    QString liveStreamFor(qint64 channelId) const;
    // "en" or "de"; empty for another language.
    QString subtitleFor(const QString &language) const;

    static QString defaultDirectory();

private:
    QString path(const QString &name) const;
    bool makeClip(const QString &name, const QStringList &arguments, QString *error) const;
    bool writeSubtitles(const QString &name, const QString &text) const;

    QString m_directory;
};

} // namespace tiravond::demo
