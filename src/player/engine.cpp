/*
 * Filters what a concrete engine observes into cached state and signals. The update methods share
 * one path: drop the value if the engine is released or nothing changed, store it, then emit, so a
 * slot that reads the getter already sees the new value. The report methods cache nothing, so a
 * repeated error is announced again.
 */
#include "player/engine.h"

namespace tiravond {

void Engine::updatePlaying(bool value)
{
    if (m_released || m_playing == value)
        return;
    m_playing = value;
    emit playingChanged(value);
}

void Engine::updateBuffering(bool value)
{
    // m_buffering starts out true, so a first report of true is silent.
    if (m_released || m_buffering == value)
        return;
    m_buffering = value;
    emit bufferingChanged(value);
}

void Engine::reportError(const QString &text)
{
    if (!m_released)
        emit errorMessage(text);
}

void Engine::reportTransportFailure(int httpStatus)
{
    if (!m_released)
        emit transportFailure(httpStatus);
}

void Engine::reportEndReached()
{
    if (!m_released)
        emit endReached();
}

void Engine::updatePosition(std::optional<double> value)
{
    // An empty optional differs from 0.0: going from unknown to 0.0 still emits, though
    // positionSeconds() reads 0 both times.
    if (m_released || m_position == value)
        return;
    m_position = value;
    emit positionChanged();
}

void Engine::updateDuration(std::optional<double> value)
{
    if (m_released || m_duration == value)
        return;
    m_duration = value;
    emit durationChanged();
}

void Engine::updateCacheTime(std::optional<double> value)
{
    if (m_released || m_cacheTime == value)
        return;
    m_cacheTime = value;
    emit cacheTimeChanged();
}

void Engine::updateLiveBuffer(LiveBufferState state)
{
    if (m_released || state == m_liveBuffer)
        return;
    m_liveBuffer = std::move(state);
    emit liveBufferChanged();
}

void Engine::updateVolume(double value)
{
    if (m_released || m_volume == value)
        return;
    m_volume = value;
    emit volumeChanged();
}

void Engine::updateSubText(const QString &value)
{
    if (m_released || m_subText == value)
        return;
    m_subText = value;
    emit subTextChanged();
}

void Engine::updateTracks(QList<EngineTrack> audio, QList<EngineTrack> subtitles)
{
    if (m_released || (m_audioTracks == audio && m_subtitleTracks == subtitles))
        return;
    m_audioTracks = std::move(audio);
    m_subtitleTracks = std::move(subtitles);
    emit tracksChanged();
}

void Engine::updateVideoSize(int width, int height)
{
    if (m_released || (m_videoWidth == width && m_videoHeight == height))
        return;
    // Both sides are stored before the one signal, so a slot never pairs a new width with the old
    // height.
    m_videoWidth = width;
    m_videoHeight = height;
    emit videoSizeChanged();
}

} // namespace tiravond
