<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="hi" sourcelanguage="en_US">
<context>
    <name>AudioSubtitleSheet</name>
    <message>
        <source>Audio &amp; Subtitles</source>
        <translation>ऑडियो और सबटाइटल</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>ऑडियो</translation>
    </message>
    <message>
        <source>Subtitles</source>
        <translation>सबटाइटल</translation>
    </message>
</context>
<context>
    <name>BottomSheet</name>
    <message>
        <source>Options</source>
        <extracomment>The name a screen reader gives the sheet of choices rising from the bottom.</extracomment>
        <translation>विकल्प</translation>
    </message>
</context>
<context>
    <name>CatchUpBar</name>
    <message>
        <source>LIVE</source>
        <translation>लाइव</translation>
    </message>
</context>
<context>
    <name>CloseGuard</name>
    <message>
        <source>Close: 1 download will pause</source>
        <translation>बंद करें: 1 डाउनलोड रुक जाएगा</translation>
    </message>
    <message>
        <source>Close: %1 downloads will pause</source>
        <translation>बंद करें: %1 डाउनलोड रुक जाएँगे</translation>
    </message>
    <message>
        <source>They come back paused in DOWNLOADS and resume from where they stopped</source>
        <translation>ये &quot;डाउनलोड&quot; में रुके हुए मिलेंगे और वहीं से फिर शुरू होंगे जहाँ रुके थे</translation>
    </message>
    <message>
        <source>Keep downloading</source>
        <translation>डाउनलोड जारी रखें</translation>
    </message>
</context>
<context>
    <name>ContactInfo</name>
    <message>
        <source>For order WhatsApp: %1</source>
        <translation>ऑर्डर के लिए WhatsApp: %1</translation>
    </message>
</context>
<context>
    <name>DesktopPlayerPage</name>
    <message>
        <source>Retry</source>
        <translation>फिर से कोशिश करें</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>वापस</translation>
    </message>
    <message>
        <source>Up next: %1</source>
        <translation>अगला एपिसोड: %1</translation>
    </message>
    <message>
        <source>Next episode</source>
        <translation>अगला एपिसोड</translation>
    </message>
    <message>
        <source>Replay</source>
        <translation>फिर से चलाएँ</translation>
    </message>
</context>
<context>
    <name>GuideNowNext</name>
    <message>
        <source>Next %1</source>
        <translation>अगला %1</translation>
    </message>
    <message>
        <source>Live channel</source>
        <translation>लाइव चैनल</translation>
    </message>
</context>
<context>
    <name>GuideView</name>
    <message>
        <source>Guide · %1</source>
        <extracomment>The guide&apos;s title; %1 is the category shown.</extracomment>
        <translation>गाइड · %1</translation>
    </message>
    <message>
        <source>Enter: play · Home: now · Page Up/Down: more channels</source>
        <extracomment>Key hints; Enter, Home, Page Up and Page Down name keys.</extracomment>
        <translation>Enter: चलाएँ · Home: अभी · Page Up/Down: और चैनल</translation>
    </message>
    <message>
        <source>NOW</source>
        <extracomment>The marker on the guide&apos;s time axis at the present moment.</extracomment>
        <translation>अभी</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>वापस</translation>
    </message>
    <message>
        <source>No information</source>
        <translation>कोई जानकारी नहीं</translation>
    </message>
</context>
<context>
    <name>HomeScreen</name>
    <message>
        <source>Settings</source>
        <translation>सेटिंग्स</translation>
    </message>
    <message>
        <source>Choose what to watch</source>
        <translation>क्या देखना है, चुनें</translation>
    </message>
</context>
<context>
    <name>HomeSectionCard</name>
    <message>
        <source>Tap to load</source>
        <translation>लोड करने के लिए दबाएँ</translation>
    </message>
    <message>
        <source>Refresh %1</source>
        <extracomment>The tooltip of a home card&apos;s refresh button; %1 is the section, such as LIVE TV.</extracomment>
        <translation>%1 रीफ़्रेश करें</translation>
    </message>
    <message>
        <source>refreshing %1 %</source>
        <extracomment>A home card&apos;s state for screen readers while its section downloads; %1 is the percentage.</extracomment>
        <translation>रीफ़्रेश हो रहा है %1 %</translation>
    </message>
</context>
<context>
    <name>LiveControlsOverlay</name>
    <message>
        <source>Screen size</source>
        <translation>स्क्रीन का आकार</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>रोकें</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>चलाएँ</translation>
    </message>
    <message>
        <source>LIVE</source>
        <translation>लाइव</translation>
    </message>
    <message>
        <source>Unmute</source>
        <translation>आवाज़ चालू करें</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>आवाज़ बंद करें</translation>
    </message>
    <message>
        <source>Schedule (G)</source>
        <translation>शेड्यूल (G)</translation>
    </message>
    <message>
        <source>Audio &amp; Subtitles</source>
        <translation>ऑडियो और सबटाइटल</translation>
    </message>
    <message>
        <source>Exit full screen</source>
        <translation>फ़ुल स्क्रीन से बाहर</translation>
    </message>
    <message>
        <source>Full screen</source>
        <translation>फ़ुल स्क्रीन</translation>
    </message>
</context>
<context>
    <name>LiveTvPage</name>
    <message>
        <source>Guide (G)</source>
        <extracomment>The button that opens the programme guide; G is its key.</extracomment>
        <translation>गाइड (G)</translation>
    </message>
    <message>
        <source>Programme guide</source>
        <extracomment>The programme guide button for screen readers.</extracomment>
        <translation>कार्यक्रम गाइड</translation>
    </message>
</context>
<context>
    <name>LoginScreen</name>
    <message>
        <source>Welcome to your
TV experience</source>
        <translation>आपके टीवी अनुभव में
आपका स्वागत है</translation>
    </message>
    <message>
        <source>Sign in to access your entertainment.</source>
        <translation>अपने मनोरंजन के लिए साइन इन करें।</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>साइन इन</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>यूज़रनेम</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>पासवर्ड</translation>
    </message>
    <message>
        <source>Show password</source>
        <translation>पासवर्ड दिखाएँ</translation>
    </message>
    <message>
        <source>Hide password</source>
        <translation>पासवर्ड छिपाएँ</translation>
    </message>
    <message>
        <source>LOGIN</source>
        <translation>लॉग इन</translation>
    </message>
    <message>
        <source>Credentials are stored securely on this device.</source>
        <translation>आपकी जानकारी इस डिवाइस पर सुरक्षित रखी जाती है।</translation>
    </message>
</context>
<context>
    <name>MovieDetailsPage</name>
    <message>
        <source>Back</source>
        <translation>वापस</translation>
    </message>
    <message>
        <source>Director: %1</source>
        <translation>निर्देशक: %1</translation>
    </message>
    <message>
        <source>Cast: %1</source>
        <translation>कलाकार: %1</translation>
    </message>
</context>
<context>
    <name>MovieSeriesVideo</name>
    <message>
        <source>Back</source>
        <translation>वापस</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>डाउनलोड</translation>
    </message>
    <message>
        <source>Audio &amp; Subtitles</source>
        <translation>ऑडियो और सबटाइटल</translation>
    </message>
    <message>
        <source>Screen size</source>
        <translation>स्क्रीन का आकार</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>रोकें</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>चलाएँ</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>वॉल्यूम</translation>
    </message>
    <message>
        <source>Exit full screen</source>
        <translation>फ़ुल स्क्रीन से बाहर</translation>
    </message>
    <message>
        <source>Full screen</source>
        <translation>फ़ुल स्क्रीन</translation>
    </message>
</context>
<context>
    <name>PlayerFavoriteButton</name>
    <message>
        <source>Remove favorite</source>
        <translation>पसंदीदा से हटाएँ</translation>
    </message>
    <message>
        <source>Add favorite</source>
        <translation>पसंदीदा में जोड़ें</translation>
    </message>
</context>
<context>
    <name>RecoveryNotice</name>
    <message>
        <source>Attempt %1</source>
        <extracomment>The reconnection attempt under way; %1 is its number.</extracomment>
        <translation>प्रयास %1</translation>
    </message>
</context>
<context>
    <name>RefreshableContentPage</name>
    <message numerus="yes">
        <source>%Ln items</source>
        <extracomment>The count of a section&apos;s items in its title bar.</extracomment>
        <translation>
            <numerusform>%Ln आइटम</numerusform>
            <numerusform>%Ln आइटम</numerusform>
        </translation>
    </message>
    <message>
        <source>Back</source>
        <translation>वापस</translation>
    </message>
</context>
<context>
    <name>ScheduleSheet</name>
    <message>
        <source>Schedule</source>
        <translation>शेड्यूल</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>लोड हो रहा है…</translation>
    </message>
    <message>
        <source>Enter: watch · Esc: close</source>
        <translation>Enter: देखें · Esc: बंद करें</translation>
    </message>
    <message>
        <source>LIVE</source>
        <translation>लाइव</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>चल रहा है</translation>
    </message>
    <message>
        <source>Watch</source>
        <translation>देखें</translation>
    </message>
</context>
<context>
    <name>SectionBrowser</name>
    <message>
        <source>Sort</source>
        <translation>क्रम</translation>
    </message>
    <message>
        <source>Menu or hold Enter: more</source>
        <extracomment>Key hint: the Menu key, or Enter held down, shows more actions for a card.</extracomment>
        <translation>Menu या Enter दबाए रखें: और</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>वापस</translation>
    </message>
    <message>
        <source>Categories</source>
        <extracomment>The list of a section&apos;s categories, for screen readers.</extracomment>
        <translation>श्रेणियाँ</translation>
    </message>
    <message>
        <source>favourite</source>
        <extracomment>A card&apos;s state for screen readers: the item is among the favourites.</extracomment>
        <translation>पसंदीदा</translation>
    </message>
    <message>
        <source>Catch-up</source>
        <translation>कैच-अप</translation>
    </message>
    <message>
        <source>Favourite</source>
        <translation>पसंदीदा</translation>
    </message>
    <message>
        <source>No results for “%1”</source>
        <translation>“%1” के लिए कोई परिणाम नहीं</translation>
    </message>
    <message>
        <source>No results</source>
        <translation>कोई परिणाम नहीं</translation>
    </message>
</context>
<context>
    <name>SeriesDetailsPage</name>
    <message>
        <source>Back</source>
        <translation>वापस</translation>
    </message>
    <message>
        <source>Cast: %1</source>
        <translation>कलाकार: %1</translation>
    </message>
    <message>
        <source>Watched</source>
        <translation>देख लिया</translation>
    </message>
</context>
<context>
    <name>SettingsScreen</name>
    <message>
        <source>Settings</source>
        <translation>सेटिंग्स</translation>
    </message>
</context>
<context>
    <name>TextPrompt</name>
    <message>
        <source>OK</source>
        <translation>ठीक है</translation>
    </message>
</context>
<context>
    <name>tiravond</name>
    <message>
        <source>Expired: %1</source>
        <translation>समाप्त: %1</translation>
    </message>
    <message>
        <source>Subscription ended</source>
        <translation>सब्सक्रिप्शन समाप्त</translation>
    </message>
    <message>
        <source>The programme guide could not be saved</source>
        <translation>कार्यक्रम गाइड सेव नहीं हो सकी</translation>
    </message>
    <message>
        <source>Enter username and password.</source>
        <translation>यूज़रनेम और पासवर्ड दर्ज करें।</translation>
    </message>
    <message>
        <source>Invalid username or password</source>
        <translation>यूज़रनेम या पासवर्ड गलत है</translation>
    </message>
    <message>
        <source>Unable to connect to the server. Please try again.</source>
        <translation>सर्वर से कनेक्ट नहीं हो सका। कृपया फिर से कोशिश करें।</translation>
    </message>
    <message>
        <source>Your saved sign-in could not be unlocked on this computer. Please sign in again.</source>
        <translation>आपका सेव किया गया साइन-इन इस कंप्यूटर पर नहीं खुल सका। कृपया फिर से साइन इन करें।</translation>
    </message>
    <message>
        <source>Unable to refresh. Please try again.</source>
        <translation>रीफ़्रेश नहीं हो सका। कृपया फिर से कोशिश करें।</translation>
    </message>
    <message>
        <source>This section could not be saved</source>
        <translation>यह सेक्शन सेव नहीं हो सका</translation>
    </message>
    <message>
        <source>Search categories</source>
        <translation>श्रेणियाँ खोजें</translation>
    </message>
    <message>
        <source>Remove favorite</source>
        <translation>पसंदीदा से हटाएँ</translation>
    </message>
    <message>
        <source>Delete download</source>
        <translation>डाउनलोड हटाएँ</translation>
    </message>
    <message>
        <source>Remove from Continue Watching</source>
        <translation>&quot;देखना जारी रखें&quot; से हटाएँ</translation>
    </message>
    <message>
        <source>Search series categories</source>
        <translation>सीरीज़ की श्रेणियाँ खोजें</translation>
    </message>
    <message>
        <source>Search series</source>
        <translation>सीरीज़ खोजें</translation>
    </message>
    <message>
        <source>Unable to load episodes.</source>
        <translation>एपिसोड लोड नहीं हो सके।</translation>
    </message>
    <message>
        <source>No episodes supplied by provider.</source>
        <translation>प्रदाता ने कोई एपिसोड नहीं दिया।</translation>
    </message>
    <message>
        <source>ALL</source>
        <translation>सभी</translation>
    </message>
    <message>
        <source>UNCATEGORIZED</source>
        <translation>बिना श्रेणी</translation>
    </message>
    <message>
        <source>CONTINUE WATCHING</source>
        <translation>देखना जारी रखें</translation>
    </message>
    <message>
        <source>FAVOURITES</source>
        <translation>पसंदीदा</translation>
    </message>
    <message>
        <source>DOWNLOADS</source>
        <translation>डाउनलोड</translation>
    </message>
    <message>
        <source>Waiting to download</source>
        <translation>डाउनलोड की प्रतीक्षा</translation>
    </message>
    <message>
        <source>Starting download</source>
        <translation>डाउनलोड शुरू हो रहा है</translation>
    </message>
    <message>
        <source>Resuming download</source>
        <translation>डाउनलोड फिर से शुरू हो रहा है</translation>
    </message>
    <message>
        <source>Downloading </source>
        <translation>डाउनलोड हो रहा है </translation>
    </message>
    <message>
        <source>Pausing...</source>
        <translation>रोका जा रहा है...</translation>
    </message>
    <message>
        <source>Paused </source>
        <translation>रुका हुआ </translation>
    </message>
    <message>
        <source>Saved for offline</source>
        <translation>ऑफ़लाइन के लिए सेव</translation>
    </message>
    <message>
        <source>Unable to download</source>
        <translation>डाउनलोड नहीं हो सका</translation>
    </message>
    <message>
        <source>Deleting...</source>
        <translation>हटाया जा रहा है...</translation>
    </message>
    <message>
        <source>not enough disk space</source>
        <translation>डिस्क में पर्याप्त जगह नहीं</translation>
    </message>
    <message numerus="yes">
        <source>%Ln seconds</source>
        <extracomment>How long to wait, in &quot;The provider is busy. Please try again in %1.&quot;</extracomment>
        <translation>
            <numerusform>%Ln सेकंड</numerusform>
            <numerusform>%Ln सेकंड</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln minutes</source>
        <extracomment>How long to wait, in &quot;The provider is busy. Please try again in %1.&quot;</extracomment>
        <translation>
            <numerusform>%Ln मिनट</numerusform>
            <numerusform>%Ln मिनट</numerusform>
        </translation>
    </message>
    <message>
        <source>Your subscription has expired</source>
        <translation>आपका सब्सक्रिप्शन समाप्त हो गया है</translation>
    </message>
    <message>
        <source>Your subscription expired on %1</source>
        <translation>आपका सब्सक्रिप्शन %1 को समाप्त हो गया</translation>
    </message>
    <message>
        <source>This account has been disabled by the provider</source>
        <translation>प्रदाता ने यह खाता बंद कर दिया है</translation>
    </message>
    <message>
        <source>Too many devices are using this account right now. Stop one and try again.</source>
        <translation>इस समय बहुत सारे डिवाइस यह खाता इस्तेमाल कर रहे हैं। एक बंद करके फिर से कोशिश करें।</translation>
    </message>
    <message>
        <source>The provider refused this connection (its firewall, or a block on your country or network)</source>
        <translation>प्रदाता ने यह कनेक्शन अस्वीकार कर दिया (उसका फ़ायरवॉल, या आपके देश या नेटवर्क पर रोक)</translation>
    </message>
    <message>
        <source>The provider is busy. Please try again later.</source>
        <translation>प्रदाता व्यस्त है। कृपया कुछ देर बाद कोशिश करें।</translation>
    </message>
    <message>
        <source>The provider is busy. Please try again in %1.</source>
        <translation>प्रदाता व्यस्त है। कृपया %1 बाद कोशिश करें।</translation>
    </message>
    <message>
        <source>No network connection. Check your connection and try again.</source>
        <translation>नेटवर्क कनेक्शन नहीं है। अपना कनेक्शन जाँचें और फिर से कोशिश करें।</translation>
    </message>
    <message>
        <source>Secure connection to the service failed</source>
        <translation>सेवा से सुरक्षित कनेक्शन नहीं हो सका</translation>
    </message>
    <message>
        <source>Reconnecting...</source>
        <translation>फिर से कनेक्ट हो रहा है...</translation>
    </message>
    <message>
        <source>Too many connections on this account. Trying again...</source>
        <translation>इस खाते पर बहुत ज़्यादा कनेक्शन हैं। फिर से कोशिश हो रही है...</translation>
    </message>
    <message>
        <source>This programme is not available</source>
        <translation>यह कार्यक्रम उपलब्ध नहीं है</translation>
    </message>
    <message>
        <source>Auto</source>
        <extracomment>The audio or subtitle choice that lets the stream decide.</extracomment>
        <translation>स्वचालित</translation>
    </message>
    <message>
        <source>Off</source>
        <extracomment>The subtitle or audio choice that turns the track off.</extracomment>
        <translation>बंद</translation>
    </message>
    <message>
        <source>Track %1</source>
        <extracomment>An audio track without a name or language; %1 is its number.</extracomment>
        <translation>ट्रैक %1</translation>
    </message>
    <message>
        <source>Subtitle %1</source>
        <extracomment>A subtitle track without a name or language; %1 is its number.</extracomment>
        <translation>सबटाइटल %1</translation>
    </message>
    <message>
        <source>Something went wrong. Please try again.</source>
        <translation>कुछ गड़बड़ हो गई। कृपया फिर से कोशिश करें।</translation>
    </message>
    <message>
        <source>Unable to play this stream.</source>
        <translation>यह स्ट्रीम नहीं चल सकी।</translation>
    </message>
</context>
<context>
    <name>tiravond::CatalogPage</name>
    <message>
        <source>Search %1 categories</source>
        <extracomment>The category search field&apos;s hint; %1 is the section, such as Movies.</extracomment>
        <translation>%1 की श्रेणियाँ खोजें</translation>
    </message>
    <message>
        <source>Search %1</source>
        <extracomment>The item search field&apos;s hint; %1 is the section, such as Movies.</extracomment>
        <translation>%1 खोजें</translation>
    </message>
</context>
<context>
    <name>tiravond::ChannelSwitcher</name>
    <message>
        <source>No channel %1</source>
        <extracomment>A channel number typed on the remote that no channel has.</extracomment>
        <translation>चैनल %1 नहीं है</translation>
    </message>
</context>
<context>
    <name>tiravond::DesktopPlayerPage</name>
    <message>
        <source>Resumed from %1</source>
        <translation>%1 से फिर शुरू</translation>
    </message>
    <message>
        <source>Added to favorites</source>
        <translation>पसंदीदा में जोड़ा गया</translation>
    </message>
    <message>
        <source>Removed from favorites</source>
        <translation>पसंदीदा से हटाया गया</translation>
    </message>
    <message>
        <source>Download started — check Downloads</source>
        <translation>डाउनलोड शुरू हो गया — डाउनलोड देखें</translation>
    </message>
</context>
<context>
    <name>tiravond::GuideScreen</name>
    <message>
        <source>This programme cannot be watched again</source>
        <translation>यह कार्यक्रम दोबारा नहीं देखा जा सकता</translation>
    </message>
</context>
<context>
    <name>tiravond::HomeScreen</name>
    <message>
        <source>LIVE TV</source>
        <translation>लाइव टीवी</translation>
    </message>
    <message>
        <source>MOVIES</source>
        <translation>फ़िल्में</translation>
    </message>
    <message>
        <source>TV SERIES</source>
        <translation>टीवी सीरीज़</translation>
    </message>
    <message>
        <source>User: %1</source>
        <extracomment>The home screen&apos;s footer: the signed-in account&apos;s user name.</extracomment>
        <translation>यूज़र: %1</translation>
    </message>
    <message>
        <source>Time: %1</source>
        <extracomment>The home screen&apos;s footer clock.</extracomment>
        <translation>समय: %1</translation>
    </message>
    <message>
        <source>Expiry unavailable</source>
        <translation>समाप्ति तिथि उपलब्ध नहीं</translation>
    </message>
    <message>
        <source>Expires: %1</source>
        <extracomment>The home screen&apos;s footer: the day the subscription ends.</extracomment>
        <translation>समाप्ति: %1</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>लॉग आउट</translation>
    </message>
    <message>
        <source>Return to sign in</source>
        <translation>साइन इन पर वापस जाएँ</translation>
    </message>
    <message>
        <source>Language</source>
        <extracomment>The settings entry that chooses the language of the menus; its line names the current one.</extracomment>
        <translation>भाषा</translation>
    </message>
    <message>
        <source>Browser</source>
        <translation>ब्राउज़र</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>सामान्य</translation>
    </message>
    <message>
        <source>User-Agent for streams and downloads</source>
        <translation>स्ट्रीम और डाउनलोड के लिए User-Agent</translation>
    </message>
    <message>
        <source>Type the text your provider asks for</source>
        <translation>वह टेक्स्ट लिखें जो आपका प्रदाता माँगता है</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>कस्टम</translation>
    </message>
    <message>
        <source>Custom User-Agent</source>
        <translation>कस्टम User-Agent</translation>
    </message>
    <message>
        <source>A User-Agent is one line of English letters, digits and punctuation, up to %1 characters.</source>
        <translation>User-Agent अंग्रेज़ी अक्षरों, अंकों और चिह्नों की एक पंक्ति होती है, अधिकतम %1 अक्षर।</translation>
    </message>
    <message>
        <source>Streams and downloads now use: %1</source>
        <translation>स्ट्रीम और डाउनलोड अब इसका उपयोग करेंगे: %1</translation>
    </message>
    <message>
        <source>The language could not be saved</source>
        <extracomment>The language was applied but could not be kept for the next start.</extracomment>
        <translation>भाषा सेव नहीं हो सकी</translation>
    </message>
    <message>
        <source>Hidden</source>
        <translation>छिपे हुए</translation>
    </message>
    <message>
        <source>Hidden categories and channels: choose one to show it again</source>
        <translation>छिपी श्रेणियाँ और चैनल: फिर से दिखाने के लिए कोई एक चुनें</translation>
    </message>
    <message>
        <source>%1: category</source>
        <translation>%1: श्रेणी</translation>
    </message>
    <message>
        <source>%1: channel</source>
        <translation>%1: चैनल</translation>
    </message>
    <message>
        <source>Nothing is hidden</source>
        <translation>कुछ भी छिपा नहीं है</translation>
    </message>
    <message>
        <source>The change could not be saved</source>
        <translation>बदलाव सेव नहीं हो सका</translation>
    </message>
    <message>
        <source>Shown again: %1</source>
        <translation>फिर से दिखाया गया: %1</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>सेटिंग्स</translation>
    </message>
    <message>
        <source>Languages, subtitles, start section, clock and guide</source>
        <translation>भाषाएँ, सबटाइटल, शुरुआती सेक्शन, घड़ी और गाइड</translation>
    </message>
    <message>
        <source>Stay signed in</source>
        <translation>साइन इन रहें</translation>
    </message>
    <message>
        <source>Sign out now</source>
        <translation>अभी साइन आउट करें</translation>
    </message>
    <message>
        <source>Your user name and password are needed to sign in again</source>
        <translation>फिर से साइन इन करने के लिए आपका यूज़रनेम और पासवर्ड चाहिए होगा</translation>
    </message>
</context>
<context>
    <name>tiravond::MovieDetailsPage</name>
    <message>
        <source>%1 min</source>
        <translation>%1 मिनट</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1 घं %2 मि</translation>
    </message>
    <message>
        <source>Resume at %1</source>
        <translation>%1 से जारी रखें</translation>
    </message>
    <message>
        <source>Start over</source>
        <translation>शुरू से देखें</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>चलाएँ</translation>
    </message>
    <message>
        <source>Play offline</source>
        <translation>ऑफ़लाइन चलाएँ</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>डाउनलोड</translation>
    </message>
    <message>
        <source>Remove from favourites</source>
        <translation>पसंदीदा से हटाएँ</translation>
    </message>
    <message>
        <source>Add to favourites</source>
        <translation>पसंदीदा में जोड़ें</translation>
    </message>
    <message>
        <source>Trailer</source>
        <translation>ट्रेलर</translation>
    </message>
    <message>
        <source>The trailer could not be opened.</source>
        <translation>ट्रेलर नहीं खुल सका।</translation>
    </message>
</context>
<context>
    <name>tiravond::PlaybackSession</name>
    <message>
        <source>Another User-Agent, chosen in the settings, may be let in.</source>
        <translation>सेटिंग्स में कोई दूसरा User-Agent चुनें, शायद वह स्वीकार हो जाए।</translation>
    </message>
</context>
<context>
    <name>tiravond::PlayerChrome</name>
    <message>
        <source>Muted</source>
        <translation>आवाज़ बंद</translation>
    </message>
    <message>
        <source>Volume on</source>
        <translation>आवाज़ चालू</translation>
    </message>
</context>
<context>
    <name>tiravond::PlayerGuide</name>
    <message>
        <source>This programme cannot be watched again</source>
        <translation>यह कार्यक्रम दोबारा नहीं देखा जा सकता</translation>
    </message>
</context>
<context>
    <name>tiravond::RefreshableContentPage</name>
    <message>
        <source>Live TV</source>
        <translation>लाइव टीवी</translation>
    </message>
    <message>
        <source>Movies</source>
        <translation>फ़िल्में</translation>
    </message>
    <message>
        <source>TV Series</source>
        <translation>टीवी सीरीज़</translation>
    </message>
</context>
<context>
    <name>tiravond::SectionPage</name>
    <message>
        <source>Remove from favourites</source>
        <translation>पसंदीदा से हटाएँ</translation>
    </message>
    <message>
        <source>Add to favourites</source>
        <translation>पसंदीदा में जोड़ें</translation>
    </message>
    <message>
        <source>Remove from continue watching</source>
        <translation>&quot;देखना जारी रखें&quot; से हटाएँ</translation>
    </message>
    <message>
        <source>Pause download</source>
        <translation>डाउनलोड रोकें</translation>
    </message>
    <message>
        <source>Resume download</source>
        <translation>डाउनलोड जारी रखें</translation>
    </message>
    <message>
        <source>Delete download</source>
        <translation>डाउनलोड हटाएँ</translation>
    </message>
    <message>
        <source>Provider order</source>
        <translation>प्रदाता का क्रम</translation>
    </message>
    <message>
        <source>Newest added</source>
        <translation>सबसे नए जोड़े गए</translation>
    </message>
    <message>
        <source>A-Z</source>
        <translation>अ-ज़</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>वर्ष</translation>
    </message>
    <message>
        <source>Rating</source>
        <translation>रेटिंग</translation>
    </message>
    <message>
        <source>Sorting...</source>
        <translation>क्रम लगाया जा रहा है...</translation>
    </message>
    <message>
        <source>Sort</source>
        <translation>क्रम</translation>
    </message>
    <message>
        <source>Hide category</source>
        <translation>श्रेणी छिपाएँ</translation>
    </message>
    <message>
        <source>Move (Up and Down, then Enter)</source>
        <translation>खिसकाएँ (ऊपर और नीचे, फिर Enter)</translation>
    </message>
    <message>
        <source>Back to the standard order</source>
        <translation>सामान्य क्रम पर वापस</translation>
    </message>
    <message>
        <source>The change could not be saved</source>
        <translation>बदलाव सेव नहीं हो सका</translation>
    </message>
    <message>
        <source>Hide channel</source>
        <translation>चैनल छिपाएँ</translation>
    </message>
    <message>
        <source>Saved for offline: play it</source>
        <translation>ऑफ़लाइन के लिए सेव: चलाएँ</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>डाउनलोड</translation>
    </message>
    <message>
        <source>Keep the download</source>
        <translation>डाउनलोड रहने दें</translation>
    </message>
    <message>
        <source>Delete the download now</source>
        <translation>डाउनलोड अभी हटाएँ</translation>
    </message>
</context>
<context>
    <name>tiravond::SeriesDetailsPage</name>
    <message>
        <source>Season %1  •  Episode %2</source>
        <extracomment>An episode&apos;s line: its season number, then its episode number.</extracomment>
        <translation>सीज़न %1  •  एपिसोड %2</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>चलाएँ</translation>
    </message>
    <message>
        <source>Saved for offline: play it</source>
        <translation>ऑफ़लाइन के लिए सेव: चलाएँ</translation>
    </message>
    <message>
        <source>Pause download</source>
        <translation>डाउनलोड रोकें</translation>
    </message>
    <message>
        <source>Resume download</source>
        <translation>डाउनलोड जारी रखें</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>डाउनलोड</translation>
    </message>
    <message>
        <source>1 season</source>
        <translation>1 सीज़न</translation>
    </message>
    <message>
        <source>%1 seasons</source>
        <translation>%1 सीज़न</translation>
    </message>
    <message>
        <source>Season %1</source>
        <translation>सीज़न %1</translation>
    </message>
    <message>
        <source>Continue S%1E%2</source>
        <translation>जारी रखें S%1E%2</translation>
    </message>
</context>
<context>
    <name>tiravond::SettingsScreen</name>
    <message>
        <source>As the stream chooses</source>
        <translation>जैसा स्ट्रीम चुने</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>बंद</translation>
    </message>
    <message>
        <source>Automatic (the provider&apos;s time zone)</source>
        <translation>स्वचालित (प्रदाता का समय क्षेत्र)</translation>
    </message>
    <message>
        <source>On</source>
        <translation>चालू</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>होम</translation>
    </message>
    <message>
        <source>Preferred audio language</source>
        <translation>पसंदीदा ऑडियो भाषा</translation>
    </message>
    <message>
        <source>Preferred subtitle language</source>
        <translation>पसंदीदा सबटाइटल भाषा</translation>
    </message>
    <message>
        <source>Subtitle size</source>
        <translation>सबटाइटल का आकार</translation>
    </message>
    <message>
        <source>Subtitle background</source>
        <translation>सबटाइटल की पृष्ठभूमि</translation>
    </message>
    <message>
        <source>Remember the tracks chosen for each title</source>
        <translation>हर टाइटल के लिए चुने गए ट्रैक याद रखें</translation>
    </message>
    <message>
        <source>Start in</source>
        <translation>यहाँ से शुरू करें</translation>
    </message>
    <message>
        <source>Clock</source>
        <translation>घड़ी</translation>
    </message>
    <message>
        <source>12-hour</source>
        <translation>12 घंटे</translation>
    </message>
    <message>
        <source>24-hour</source>
        <translation>24 घंटे</translation>
    </message>
    <message>
        <source>Guide time offset</source>
        <translation>गाइड के समय का अंतर</translation>
    </message>
    <message>
        <source>Hidden</source>
        <translation>छिपे हुए</translation>
    </message>
    <message>
        <source>Hidden categories and channels</source>
        <translation>छिपी श्रेणियाँ और चैनल</translation>
    </message>
    <message>
        <source>The change could not be saved</source>
        <translation>बदलाव सेव नहीं हो सका</translation>
    </message>
</context>
<context>
    <name>tiravond::TrackSheet</name>
    <message>
        <source>Audio track unavailable</source>
        <translation>ऑडियो ट्रैक उपलब्ध नहीं</translation>
    </message>
    <message>
        <source>Subtitle unavailable</source>
        <translation>सबटाइटल उपलब्ध नहीं</translation>
    </message>
</context>
</TS>
