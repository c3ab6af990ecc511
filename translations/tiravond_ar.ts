<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar" sourcelanguage="en_US">
<context>
    <name>AudioSubtitleSheet</name>
    <message>
        <source>Audio &amp; Subtitles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtitles</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CatchUpBar</name>
    <message>
        <source>LIVE</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CloseGuard</name>
    <message>
        <source>Close: 1 download will pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close: %1 downloads will pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>They come back paused in DOWNLOADS and resume from where they stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep downloading</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ContactInfo</name>
    <message>
        <source>For order WhatsApp: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DesktopPlayerPage</name>
    <message>
        <source>Retry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GuideNowNext</name>
    <message>
        <source>Next %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Live channel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GuideView</name>
    <message>
        <source>Guide · %1</source>
        <extracomment>The guide&apos;s title; %1 is the category shown.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter: play · Home: now · Page Up/Down: more channels</source>
        <extracomment>Key hints; Enter, Home, Page Up and Page Down name keys.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NOW</source>
        <extracomment>The marker on the guide&apos;s time axis at the present moment.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HomeScreen</name>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose what to watch</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HomeSectionCard</name>
    <message>
        <source>Tap to load</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh %1</source>
        <extracomment>The tooltip of a home card&apos;s refresh button; %1 is the section, such as LIVE TV.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LiveControlsOverlay</name>
    <message>
        <source>Screen size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LIVE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unmute</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mute</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Schedule (G)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio &amp; Subtitles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit full screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full screen</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LiveTvPage</name>
    <message>
        <source>Guide (G)</source>
        <extracomment>The button that opens the programme guide; G is its key.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LoginScreen</name>
    <message>
        <source>Welcome to your
TV experience</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign in to access your entertainment.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Username</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LOGIN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Credentials are stored securely on this device.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MovieSeriesVideo</name>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio &amp; Subtitles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Screen size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Volume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit full screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full screen</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlayerFavoriteButton</name>
    <message>
        <source>Remove favorite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add favorite</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RecoveryNotice</name>
    <message>
        <source>Attempt %1</source>
        <extracomment>The reconnection attempt under way; %1 is its number.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RefreshableContentPage</name>
    <message numerus="yes">
        <source>%Ln items</source>
        <extracomment>The count of a section&apos;s items in its title bar.</extracomment>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ScheduleSheet</name>
    <message>
        <source>Schedule</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter: watch · Esc: close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LIVE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Playing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Watch</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SectionBrowser</name>
    <message>
        <source>Sort</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Menu or hold Enter: more</source>
        <extracomment>Key hint: the Menu key, or Enter held down, shows more actions for a card.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TextPrompt</name>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tiravond</name>
    <message>
        <source>Expired: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subscription ended</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The programme guide could not be saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter username and password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid username or password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to connect to the server. Please try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your saved sign-in could not be unlocked on this computer. Please sign in again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to refresh. Please try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This section could not be saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search categories</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove favorite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove from Continue Watching</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search series categories</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search series</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to load episodes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No episodes supplied by provider.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ALL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UNCATEGORIZED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CONTINUE WATCHING</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FAVOURITES</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DOWNLOADS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting to download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Starting download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resuming download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloading </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pausing...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paused </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved for offline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deleting...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not enough disk space</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%Ln seconds</source>
        <extracomment>How long to wait, in &quot;The provider is busy. Please try again in %1.&quot;</extracomment>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln minutes</source>
        <extracomment>How long to wait, in &quot;The provider is busy. Please try again in %1.&quot;</extracomment>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Your subscription has expired</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your subscription expired on %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This account has been disabled by the provider</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Too many devices are using this account right now. Stop one and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The provider refused this connection (its firewall, or a block on your country or network)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The provider is busy. Please try again later.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The provider is busy. Please try again in %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No network connection. Check your connection and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Secure connection to the service failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reconnecting...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Too many connections on this account. Trying again...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This programme is not available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto</source>
        <extracomment>The audio or subtitle choice that lets the stream decide.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Off</source>
        <extracomment>The subtitle or audio choice that turns the track off.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Track %1</source>
        <extracomment>An audio track without a name or language; %1 is its number.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtitle %1</source>
        <extracomment>A subtitle track without a name or language; %1 is its number.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Something went wrong. Please try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to play this stream.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tiravond::CatalogPage</name>
    <message>
        <source>Search %1 categories</source>
        <extracomment>The category search field&apos;s hint; %1 is the section, such as Movies.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search %1</source>
        <extracomment>The item search field&apos;s hint; %1 is the section, such as Movies.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tiravond::ChannelSwitcher</name>
    <message>
        <source>No channel %1</source>
        <extracomment>A channel number typed on the remote that no channel has.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tiravond::DesktopPlayerPage</name>
    <message>
        <source>Resumed from %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Added to favorites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Removed from favorites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download started — check Downloads</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tiravond::GuideScreen</name>
    <message>
        <source>This programme cannot be watched again</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tiravond::HomeScreen</name>
    <message>
        <source>LIVE TV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MOVIES</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TV SERIES</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User: %1</source>
        <extracomment>The home screen&apos;s footer: the signed-in account&apos;s user name.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time: %1</source>
        <extracomment>The home screen&apos;s footer clock.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Expiry unavailable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Expires: %1</source>
        <extracomment>The home screen&apos;s footer: the day the subscription ends.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Return to sign in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language</source>
        <extracomment>The settings entry that chooses the language of the menus; its line names the current one.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browser</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Standard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User-Agent for streams and downloads</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type the text your provider asks for</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom User-Agent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A User-Agent is one line of English letters, digits and punctuation, up to %1 characters.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Streams and downloads now use: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The language could not be saved</source>
        <extracomment>The language was applied but could not be kept for the next start.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tiravond::PlaybackSession</name>
    <message>
        <source>Another User-Agent, chosen in the settings, may be let in.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tiravond::PlayerChrome</name>
    <message>
        <source>Muted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Volume on</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tiravond::PlayerGuide</name>
    <message>
        <source>This programme cannot be watched again</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tiravond::RefreshableContentPage</name>
    <message>
        <source>Live TV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Movies</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TV Series</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tiravond::SectionPage</name>
    <message>
        <source>Remove from favourites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add to favourites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove from continue watching</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Provider order</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Newest added</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A-Z</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Year</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rating</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sorting...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sort</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tiravond::SeriesDetailsPage</name>
    <message>
        <source>Season %1  •  Episode %2</source>
        <extracomment>An episode&apos;s line: its season number, then its episode number.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tiravond::TrackSheet</name>
    <message>
        <source>Audio track unavailable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtitle unavailable</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
