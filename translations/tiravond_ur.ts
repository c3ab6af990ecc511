<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ur" sourcelanguage="en_US">
<context>
    <name>AudioSubtitleSheet</name>
    <message>
        <source>Audio &amp; Subtitles</source>
        <translation>آواز اور سب ٹائٹل</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>آواز</translation>
    </message>
    <message>
        <source>Subtitles</source>
        <translation>سب ٹائٹل</translation>
    </message>
</context>
<context>
    <name>BottomSheet</name>
    <message>
        <source>Options</source>
        <extracomment>The name a screen reader gives the sheet of choices rising from the bottom.</extracomment>
        <translation>اختیارات</translation>
    </message>
</context>
<context>
    <name>CatchUpBar</name>
    <message>
        <source>LIVE</source>
        <translation>لائیو</translation>
    </message>
</context>
<context>
    <name>CloseGuard</name>
    <message>
        <source>Close: 1 download will pause</source>
        <translation>بند کریں: 1 ڈاؤن لوڈ رک جائے گا</translation>
    </message>
    <message>
        <source>Close: %1 downloads will pause</source>
        <translation>بند کریں: %1 ڈاؤن لوڈ رک جائیں گے</translation>
    </message>
    <message>
        <source>They come back paused in DOWNLOADS and resume from where they stopped</source>
        <translation>یہ &quot;ڈاؤن لوڈز&quot; میں رکے ہوئے ملیں گے اور وہیں سے دوبارہ شروع ہوں گے جہاں رکے تھے</translation>
    </message>
    <message>
        <source>Keep downloading</source>
        <translation>ڈاؤن لوڈ جاری رکھیں</translation>
    </message>
</context>
<context>
    <name>ContactInfo</name>
    <message>
        <source>For order WhatsApp: %1</source>
        <translation>آرڈر کے لیے واٹس ایپ: %1</translation>
    </message>
</context>
<context>
    <name>DesktopPlayerPage</name>
    <message>
        <source>Retry</source>
        <translation>دوبارہ کوشش</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>واپس</translation>
    </message>
    <message>
        <source>Up next: %1</source>
        <translation>اگلی قسط: %1</translation>
    </message>
    <message>
        <source>Next episode</source>
        <translation>اگلی قسط</translation>
    </message>
    <message>
        <source>Replay</source>
        <translation>دوبارہ چلائیں</translation>
    </message>
</context>
<context>
    <name>GuideNowNext</name>
    <message>
        <source>Next %1</source>
        <translation>اگلا %1</translation>
    </message>
    <message>
        <source>Live channel</source>
        <translation>لائیو چینل</translation>
    </message>
</context>
<context>
    <name>GuideView</name>
    <message>
        <source>Guide · %1</source>
        <extracomment>The guide&apos;s title; %1 is the category shown.</extracomment>
        <translation>گائیڈ · %1</translation>
    </message>
    <message>
        <source>Enter: play · Home: now · Page Up/Down: more channels</source>
        <extracomment>Key hints; Enter, Home, Page Up and Page Down name keys.</extracomment>
        <translation>Enter: چلائیں · Home: ابھی · Page Up/Down: مزید چینل</translation>
    </message>
    <message>
        <source>NOW</source>
        <extracomment>The marker on the guide&apos;s time axis at the present moment.</extracomment>
        <translation>ابھی</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>واپس</translation>
    </message>
    <message>
        <source>No information</source>
        <translation>کوئی معلومات نہیں</translation>
    </message>
</context>
<context>
    <name>HomeScreen</name>
    <message>
        <source>Settings</source>
        <translation>ترتیبات</translation>
    </message>
    <message>
        <source>Choose what to watch</source>
        <translation>دیکھنے کے لیے منتخب کریں</translation>
    </message>
</context>
<context>
    <name>HomeSectionCard</name>
    <message>
        <source>Tap to load</source>
        <translation>لوڈ کرنے کے لیے دبائیں</translation>
    </message>
    <message>
        <source>Refresh %1</source>
        <extracomment>The tooltip of a home card&apos;s refresh button; %1 is the section, such as LIVE TV.</extracomment>
        <translation>%1 تازہ کریں</translation>
    </message>
    <message>
        <source>refreshing %1 %</source>
        <extracomment>A home card&apos;s state for screen readers while its section downloads; %1 is the percentage.</extracomment>
        <translation>تازہ ہو رہا ہے %1 %</translation>
    </message>
</context>
<context>
    <name>LiveControlsOverlay</name>
    <message>
        <source>Screen size</source>
        <translation>اسکرین کا سائز</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>روکیں</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>چلائیں</translation>
    </message>
    <message>
        <source>LIVE</source>
        <translation>لائیو</translation>
    </message>
    <message>
        <source>Unmute</source>
        <translation>آواز کھولیں</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>آواز بند کریں</translation>
    </message>
    <message>
        <source>Schedule (G)</source>
        <translation>شیڈول (G)</translation>
    </message>
    <message>
        <source>Audio &amp; Subtitles</source>
        <translation>آواز اور سب ٹائٹل</translation>
    </message>
    <message>
        <source>Exit full screen</source>
        <translation>فل اسکرین سے باہر</translation>
    </message>
    <message>
        <source>Full screen</source>
        <translation>فل اسکرین</translation>
    </message>
</context>
<context>
    <name>LiveTvPage</name>
    <message>
        <source>Guide (G)</source>
        <extracomment>The button that opens the programme guide; G is its key.</extracomment>
        <translation>گائیڈ (G)</translation>
    </message>
    <message>
        <source>Programme guide</source>
        <extracomment>The programme guide button for screen readers.</extracomment>
        <translation>پروگرام گائیڈ</translation>
    </message>
</context>
<context>
    <name>LoginScreen</name>
    <message>
        <source>Welcome to your
TV experience</source>
        <translation>آپ کے ٹی وی تجربے میں
خوش آمدید</translation>
    </message>
    <message>
        <source>Sign in to access your entertainment.</source>
        <translation>اپنی تفریح تک رسائی کے لیے سائن ان کریں۔</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>سائن ان</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>صارف نام</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>پاس ورڈ</translation>
    </message>
    <message>
        <source>Show password</source>
        <translation>پاس ورڈ دکھائیں</translation>
    </message>
    <message>
        <source>Hide password</source>
        <translation>پاس ورڈ چھپائیں</translation>
    </message>
    <message>
        <source>LOGIN</source>
        <translation>لاگ ان</translation>
    </message>
    <message>
        <source>Credentials are stored securely on this device.</source>
        <translation>آپ کی معلومات اس ڈیوائس پر محفوظ طریقے سے رکھی جاتی ہیں۔</translation>
    </message>
</context>
<context>
    <name>MovieDetailsPage</name>
    <message>
        <source>Back</source>
        <translation>واپس</translation>
    </message>
    <message>
        <source>Director: %1</source>
        <translation>ہدایت کار: %1</translation>
    </message>
    <message>
        <source>Cast: %1</source>
        <translation>اداکار: %1</translation>
    </message>
</context>
<context>
    <name>MovieSeriesVideo</name>
    <message>
        <source>Back</source>
        <translation>واپس</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>ڈاؤن لوڈ</translation>
    </message>
    <message>
        <source>Audio &amp; Subtitles</source>
        <translation>آواز اور سب ٹائٹل</translation>
    </message>
    <message>
        <source>Screen size</source>
        <translation>اسکرین کا سائز</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>روکیں</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>چلائیں</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>آواز کی سطح</translation>
    </message>
    <message>
        <source>Exit full screen</source>
        <translation>فل اسکرین سے باہر</translation>
    </message>
    <message>
        <source>Full screen</source>
        <translation>فل اسکرین</translation>
    </message>
</context>
<context>
    <name>PlayerFavoriteButton</name>
    <message>
        <source>Remove favorite</source>
        <translation>پسندیدہ سے ہٹائیں</translation>
    </message>
    <message>
        <source>Add favorite</source>
        <translation>پسندیدہ میں شامل کریں</translation>
    </message>
</context>
<context>
    <name>RecoveryNotice</name>
    <message>
        <source>Attempt %1</source>
        <extracomment>The reconnection attempt under way; %1 is its number.</extracomment>
        <translation>کوشش %1</translation>
    </message>
</context>
<context>
    <name>RefreshableContentPage</name>
    <message numerus="yes">
        <source>%Ln items</source>
        <extracomment>The count of a section&apos;s items in its title bar.</extracomment>
        <translation>
            <numerusform>%Ln آئٹم</numerusform>
            <numerusform>%Ln آئٹمز</numerusform>
        </translation>
    </message>
    <message>
        <source>Back</source>
        <translation>واپس</translation>
    </message>
</context>
<context>
    <name>ScheduleSheet</name>
    <message>
        <source>Schedule</source>
        <translation>شیڈول</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>لوڈ ہو رہا ہے…</translation>
    </message>
    <message>
        <source>Enter: watch · Esc: close</source>
        <translation>Enter: دیکھیں · Esc: بند کریں</translation>
    </message>
    <message>
        <source>LIVE</source>
        <translation>لائیو</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>چل رہا ہے</translation>
    </message>
    <message>
        <source>Watch</source>
        <translation>دیکھیں</translation>
    </message>
</context>
<context>
    <name>SectionBrowser</name>
    <message>
        <source>Sort</source>
        <translation>ترتیب دیں</translation>
    </message>
    <message>
        <source>Menu or hold Enter: more</source>
        <extracomment>Key hint: the Menu key, or Enter held down, shows more actions for a card.</extracomment>
        <translation>Menu یا Enter دبائے رکھیں: مزید</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>واپس</translation>
    </message>
    <message>
        <source>Categories</source>
        <extracomment>The list of a section&apos;s categories, for screen readers.</extracomment>
        <translation>زمرے</translation>
    </message>
    <message>
        <source>favourite</source>
        <extracomment>A card&apos;s state for screen readers: the item is among the favourites.</extracomment>
        <translation>پسندیدہ</translation>
    </message>
    <message>
        <source>Catch-up</source>
        <translation>کیچ اپ</translation>
    </message>
    <message>
        <source>Favourite</source>
        <translation>پسندیدہ</translation>
    </message>
    <message>
        <source>No results for “%1”</source>
        <translation>“%1” کے لیے کوئی نتیجہ نہیں</translation>
    </message>
    <message>
        <source>No results</source>
        <translation>کوئی نتیجہ نہیں</translation>
    </message>
</context>
<context>
    <name>SeriesDetailsPage</name>
    <message>
        <source>Back</source>
        <translation>واپس</translation>
    </message>
    <message>
        <source>Cast: %1</source>
        <translation>اداکار: %1</translation>
    </message>
    <message>
        <source>Watched</source>
        <translation>دیکھ لیا</translation>
    </message>
</context>
<context>
    <name>SettingsScreen</name>
    <message>
        <source>Settings</source>
        <translation>ترتیبات</translation>
    </message>
</context>
<context>
    <name>TextPrompt</name>
    <message>
        <source>OK</source>
        <translation>ٹھیک ہے</translation>
    </message>
</context>
<context>
    <name>tiravond</name>
    <message>
        <source>Expired: %1</source>
        <translation>ختم ہو گئی: %1</translation>
    </message>
    <message>
        <source>Subscription ended</source>
        <translation>سبسکرپشن ختم ہو گئی</translation>
    </message>
    <message>
        <source>The programme guide could not be saved</source>
        <translation>پروگرام گائیڈ محفوظ نہیں ہو سکی</translation>
    </message>
    <message>
        <source>Enter username and password.</source>
        <translation>صارف نام اور پاس ورڈ درج کریں۔</translation>
    </message>
    <message>
        <source>Invalid username or password</source>
        <translation>صارف نام یا پاس ورڈ غلط ہے</translation>
    </message>
    <message>
        <source>Unable to connect to the server. Please try again.</source>
        <translation>سرور سے رابطہ نہیں ہو سکا۔ براہ کرم دوبارہ کوشش کریں۔</translation>
    </message>
    <message>
        <source>Your saved sign-in could not be unlocked on this computer. Please sign in again.</source>
        <translation>آپ کا محفوظ سائن ان اس کمپیوٹر پر نہیں کھل سکا۔ براہ کرم دوبارہ سائن ان کریں۔</translation>
    </message>
    <message>
        <source>Unable to refresh. Please try again.</source>
        <translation>تازہ نہیں ہو سکا۔ براہ کرم دوبارہ کوشش کریں۔</translation>
    </message>
    <message>
        <source>This section could not be saved</source>
        <translation>یہ حصہ محفوظ نہیں ہو سکا</translation>
    </message>
    <message>
        <source>Search categories</source>
        <translation>زمرے تلاش کریں</translation>
    </message>
    <message>
        <source>Remove favorite</source>
        <translation>پسندیدہ سے ہٹائیں</translation>
    </message>
    <message>
        <source>Delete download</source>
        <translation>ڈاؤن لوڈ حذف کریں</translation>
    </message>
    <message>
        <source>Remove from Continue Watching</source>
        <translation>&quot;دیکھنا جاری رکھیں&quot; سے ہٹائیں</translation>
    </message>
    <message>
        <source>Search series categories</source>
        <translation>سیریز کے زمرے تلاش کریں</translation>
    </message>
    <message>
        <source>Search series</source>
        <translation>سیریز تلاش کریں</translation>
    </message>
    <message>
        <source>Unable to load episodes.</source>
        <translation>اقساط لوڈ نہیں ہو سکیں۔</translation>
    </message>
    <message>
        <source>No episodes supplied by provider.</source>
        <translation>فراہم کنندہ نے کوئی قسط نہیں دی۔</translation>
    </message>
    <message>
        <source>ALL</source>
        <translation>سب</translation>
    </message>
    <message>
        <source>UNCATEGORIZED</source>
        <translation>بغیر زمرہ</translation>
    </message>
    <message>
        <source>CONTINUE WATCHING</source>
        <translation>دیکھنا جاری رکھیں</translation>
    </message>
    <message>
        <source>FAVOURITES</source>
        <translation>پسندیدہ</translation>
    </message>
    <message>
        <source>DOWNLOADS</source>
        <translation>ڈاؤن لوڈز</translation>
    </message>
    <message>
        <source>Waiting to download</source>
        <translation>ڈاؤن لوڈ کا انتظار</translation>
    </message>
    <message>
        <source>Starting download</source>
        <translation>ڈاؤن لوڈ شروع ہو رہا ہے</translation>
    </message>
    <message>
        <source>Resuming download</source>
        <translation>ڈاؤن لوڈ دوبارہ شروع ہو رہا ہے</translation>
    </message>
    <message>
        <source>Downloading </source>
        <translation>ڈاؤن لوڈ ہو رہا ہے </translation>
    </message>
    <message>
        <source>Pausing...</source>
        <translation>روکا جا رہا ہے...</translation>
    </message>
    <message>
        <source>Paused </source>
        <translation>رکا ہوا </translation>
    </message>
    <message>
        <source>Saved for offline</source>
        <translation>آف لائن کے لیے محفوظ</translation>
    </message>
    <message>
        <source>Unable to download</source>
        <translation>ڈاؤن لوڈ نہیں ہو سکا</translation>
    </message>
    <message>
        <source>Deleting...</source>
        <translation>حذف ہو رہا ہے...</translation>
    </message>
    <message>
        <source>not enough disk space</source>
        <translation>ڈسک پر کافی جگہ نہیں</translation>
    </message>
    <message numerus="yes">
        <source>%Ln seconds</source>
        <extracomment>How long to wait, in &quot;The provider is busy. Please try again in %1.&quot;</extracomment>
        <translation>
            <numerusform>%Ln سیکنڈ</numerusform>
            <numerusform>%Ln سیکنڈ</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln minutes</source>
        <extracomment>How long to wait, in &quot;The provider is busy. Please try again in %1.&quot;</extracomment>
        <translation>
            <numerusform>%Ln منٹ</numerusform>
            <numerusform>%Ln منٹ</numerusform>
        </translation>
    </message>
    <message>
        <source>Your subscription has expired</source>
        <translation>آپ کی سبسکرپشن ختم ہو چکی ہے</translation>
    </message>
    <message>
        <source>Your subscription expired on %1</source>
        <translation>آپ کی سبسکرپشن %1 کو ختم ہو گئی</translation>
    </message>
    <message>
        <source>This account has been disabled by the provider</source>
        <translation>فراہم کنندہ نے یہ اکاؤنٹ بند کر دیا ہے</translation>
    </message>
    <message>
        <source>Too many devices are using this account right now. Stop one and try again.</source>
        <translation>اس وقت بہت سی ڈیوائسز یہ اکاؤنٹ استعمال کر رہی ہیں۔ ایک بند کر کے دوبارہ کوشش کریں۔</translation>
    </message>
    <message>
        <source>The provider refused this connection (its firewall, or a block on your country or network)</source>
        <translation>فراہم کنندہ نے یہ کنکشن رد کر دیا (اس کی فائر وال، یا آپ کے ملک یا نیٹ ورک پر پابندی)</translation>
    </message>
    <message>
        <source>The provider is busy. Please try again later.</source>
        <translation>فراہم کنندہ مصروف ہے۔ براہ کرم کچھ دیر بعد کوشش کریں۔</translation>
    </message>
    <message>
        <source>The provider is busy. Please try again in %1.</source>
        <translation>فراہم کنندہ مصروف ہے۔ براہ کرم %1 بعد کوشش کریں۔</translation>
    </message>
    <message>
        <source>No network connection. Check your connection and try again.</source>
        <translation>نیٹ ورک کنکشن نہیں ہے۔ اپنا کنکشن چیک کر کے دوبارہ کوشش کریں۔</translation>
    </message>
    <message>
        <source>Secure connection to the service failed</source>
        <translation>سروس سے محفوظ کنکشن نہیں ہو سکا</translation>
    </message>
    <message>
        <source>Reconnecting...</source>
        <translation>دوبارہ جڑ رہا ہے...</translation>
    </message>
    <message>
        <source>Too many connections on this account. Trying again...</source>
        <translation>اس اکاؤنٹ پر بہت زیادہ کنکشن ہیں۔ دوبارہ کوشش ہو رہی ہے...</translation>
    </message>
    <message>
        <source>This programme is not available</source>
        <translation>یہ پروگرام دستیاب نہیں</translation>
    </message>
    <message>
        <source>Auto</source>
        <extracomment>The audio or subtitle choice that lets the stream decide.</extracomment>
        <translation>خودکار</translation>
    </message>
    <message>
        <source>Off</source>
        <extracomment>The subtitle or audio choice that turns the track off.</extracomment>
        <translation>بند</translation>
    </message>
    <message>
        <source>Track %1</source>
        <extracomment>An audio track without a name or language; %1 is its number.</extracomment>
        <translation>ٹریک %1</translation>
    </message>
    <message>
        <source>Subtitle %1</source>
        <extracomment>A subtitle track without a name or language; %1 is its number.</extracomment>
        <translation>سب ٹائٹل %1</translation>
    </message>
    <message>
        <source>Something went wrong. Please try again.</source>
        <translation>کچھ غلط ہو گیا۔ براہ کرم دوبارہ کوشش کریں۔</translation>
    </message>
    <message>
        <source>Unable to play this stream.</source>
        <translation>یہ اسٹریم نہیں چل سکی۔</translation>
    </message>
</context>
<context>
    <name>tiravond::CatalogPage</name>
    <message>
        <source>Search %1 categories</source>
        <extracomment>The category search field&apos;s hint; %1 is the section, such as Movies.</extracomment>
        <translation>%1 کے زمرے تلاش کریں</translation>
    </message>
    <message>
        <source>Search %1</source>
        <extracomment>The item search field&apos;s hint; %1 is the section, such as Movies.</extracomment>
        <translation>%1 تلاش کریں</translation>
    </message>
</context>
<context>
    <name>tiravond::ChannelSwitcher</name>
    <message>
        <source>No channel %1</source>
        <extracomment>A channel number typed on the remote that no channel has.</extracomment>
        <translation>چینل %1 موجود نہیں</translation>
    </message>
</context>
<context>
    <name>tiravond::DesktopPlayerPage</name>
    <message>
        <source>Resumed from %1</source>
        <translation>%1 سے دوبارہ شروع</translation>
    </message>
    <message>
        <source>Added to favorites</source>
        <translation>پسندیدہ میں شامل کر دیا</translation>
    </message>
    <message>
        <source>Removed from favorites</source>
        <translation>پسندیدہ سے ہٹا دیا</translation>
    </message>
    <message>
        <source>Download started — check Downloads</source>
        <translation>ڈاؤن لوڈ شروع ہو گیا — ڈاؤن لوڈز دیکھیں</translation>
    </message>
</context>
<context>
    <name>tiravond::GuideScreen</name>
    <message>
        <source>This programme cannot be watched again</source>
        <translation>یہ پروگرام دوبارہ نہیں دیکھا جا سکتا</translation>
    </message>
</context>
<context>
    <name>tiravond::HomeScreen</name>
    <message>
        <source>LIVE TV</source>
        <translation>لائیو ٹی وی</translation>
    </message>
    <message>
        <source>MOVIES</source>
        <translation>فلمیں</translation>
    </message>
    <message>
        <source>TV SERIES</source>
        <translation>ٹی وی سیریز</translation>
    </message>
    <message>
        <source>User: %1</source>
        <extracomment>The home screen&apos;s footer: the signed-in account&apos;s user name.</extracomment>
        <translation>صارف: %1</translation>
    </message>
    <message>
        <source>Time: %1</source>
        <extracomment>The home screen&apos;s footer clock.</extracomment>
        <translation>وقت: %1</translation>
    </message>
    <message>
        <source>Expiry unavailable</source>
        <translation>میعاد معلوم نہیں</translation>
    </message>
    <message>
        <source>Expires: %1</source>
        <extracomment>The home screen&apos;s footer: the day the subscription ends.</extracomment>
        <translation>میعاد ختم: %1</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>لاگ آؤٹ</translation>
    </message>
    <message>
        <source>Return to sign in</source>
        <translation>سائن ان پر واپس جائیں</translation>
    </message>
    <message>
        <source>Language</source>
        <extracomment>The settings entry that chooses the language of the menus; its line names the current one.</extracomment>
        <translation>زبان</translation>
    </message>
    <message>
        <source>Browser</source>
        <translation>براؤزر</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>معیاری</translation>
    </message>
    <message>
        <source>User-Agent for streams and downloads</source>
        <translation>اسٹریمز اور ڈاؤن لوڈز کے لیے User-Agent</translation>
    </message>
    <message>
        <source>Type the text your provider asks for</source>
        <translation>وہ متن لکھیں جو آپ کا فراہم کنندہ مانگتا ہے</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>اپنی مرضی کا</translation>
    </message>
    <message>
        <source>Custom User-Agent</source>
        <translation>اپنی مرضی کا User-Agent</translation>
    </message>
    <message>
        <source>A User-Agent is one line of English letters, digits and punctuation, up to %1 characters.</source>
        <translation>User-Agent انگریزی حروف، ہندسوں اور علامات کی ایک سطر ہوتی ہے، زیادہ سے زیادہ %1 حروف۔</translation>
    </message>
    <message>
        <source>Streams and downloads now use: %1</source>
        <translation>اسٹریمز اور ڈاؤن لوڈز اب یہ استعمال کریں گے: %1</translation>
    </message>
    <message>
        <source>The language could not be saved</source>
        <extracomment>The language was applied but could not be kept for the next start.</extracomment>
        <translation>زبان محفوظ نہیں ہو سکی</translation>
    </message>
    <message>
        <source>Hidden</source>
        <translation>چھپے ہوئے</translation>
    </message>
    <message>
        <source>Hidden categories and channels: choose one to show it again</source>
        <translation>چھپے ہوئے زمرے اور چینل: دوبارہ دکھانے کے لیے کوئی ایک منتخب کریں</translation>
    </message>
    <message>
        <source>%1: category</source>
        <translation>%1: زمرہ</translation>
    </message>
    <message>
        <source>%1: channel</source>
        <translation>%1: چینل</translation>
    </message>
    <message>
        <source>Nothing is hidden</source>
        <translation>کچھ بھی چھپا ہوا نہیں</translation>
    </message>
    <message>
        <source>The change could not be saved</source>
        <translation>تبدیلی محفوظ نہیں ہو سکی</translation>
    </message>
    <message>
        <source>Shown again: %1</source>
        <translation>دوبارہ دکھایا گیا: %1</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>ترتیبات</translation>
    </message>
    <message>
        <source>Languages, subtitles, start section, clock and guide</source>
        <translation>زبانیں، سب ٹائٹل، شروع کا حصہ، گھڑی اور گائیڈ</translation>
    </message>
    <message>
        <source>Stay signed in</source>
        <translation>سائن ان رہیں</translation>
    </message>
    <message>
        <source>Sign out now</source>
        <translation>ابھی سائن آؤٹ کریں</translation>
    </message>
    <message>
        <source>Your user name and password are needed to sign in again</source>
        <translation>دوبارہ سائن ان کے لیے آپ کا صارف نام اور پاس ورڈ درکار ہوگا</translation>
    </message>
</context>
<context>
    <name>tiravond::MovieDetailsPage</name>
    <message>
        <source>%1 min</source>
        <translation>%1 منٹ</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1 گھنٹے %2 منٹ</translation>
    </message>
    <message>
        <source>Resume at %1</source>
        <translation>%1 سے جاری رکھیں</translation>
    </message>
    <message>
        <source>Start over</source>
        <translation>شروع سے دیکھیں</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>چلائیں</translation>
    </message>
    <message>
        <source>Play offline</source>
        <translation>آف لائن چلائیں</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>ڈاؤن لوڈ</translation>
    </message>
    <message>
        <source>Remove from favourites</source>
        <translation>پسندیدہ سے ہٹائیں</translation>
    </message>
    <message>
        <source>Add to favourites</source>
        <translation>پسندیدہ میں شامل کریں</translation>
    </message>
    <message>
        <source>Trailer</source>
        <translation>ٹریلر</translation>
    </message>
    <message>
        <source>The trailer could not be opened.</source>
        <translation>ٹریلر نہیں کھل سکا۔</translation>
    </message>
</context>
<context>
    <name>tiravond::PlaybackSession</name>
    <message>
        <source>Another User-Agent, chosen in the settings, may be let in.</source>
        <translation>ترتیبات میں کوئی اور User-Agent منتخب کر کے دیکھیں، شاید وہ قبول ہو جائے۔</translation>
    </message>
</context>
<context>
    <name>tiravond::PlayerChrome</name>
    <message>
        <source>Muted</source>
        <translation>آواز بند</translation>
    </message>
    <message>
        <source>Volume on</source>
        <translation>آواز کھلی</translation>
    </message>
</context>
<context>
    <name>tiravond::PlayerGuide</name>
    <message>
        <source>This programme cannot be watched again</source>
        <translation>یہ پروگرام دوبارہ نہیں دیکھا جا سکتا</translation>
    </message>
</context>
<context>
    <name>tiravond::RefreshableContentPage</name>
    <message>
        <source>Live TV</source>
        <translation>لائیو ٹی وی</translation>
    </message>
    <message>
        <source>Movies</source>
        <translation>فلمیں</translation>
    </message>
    <message>
        <source>TV Series</source>
        <translation>ٹی وی سیریز</translation>
    </message>
</context>
<context>
    <name>tiravond::SectionPage</name>
    <message>
        <source>Remove from favourites</source>
        <translation>پسندیدہ سے ہٹائیں</translation>
    </message>
    <message>
        <source>Add to favourites</source>
        <translation>پسندیدہ میں شامل کریں</translation>
    </message>
    <message>
        <source>Remove from continue watching</source>
        <translation>&quot;دیکھنا جاری رکھیں&quot; سے ہٹائیں</translation>
    </message>
    <message>
        <source>Pause download</source>
        <translation>ڈاؤن لوڈ روکیں</translation>
    </message>
    <message>
        <source>Resume download</source>
        <translation>ڈاؤن لوڈ جاری رکھیں</translation>
    </message>
    <message>
        <source>Delete download</source>
        <translation>ڈاؤن لوڈ حذف کریں</translation>
    </message>
    <message>
        <source>Provider order</source>
        <translation>فراہم کنندہ کی ترتیب</translation>
    </message>
    <message>
        <source>Newest added</source>
        <translation>تازہ ترین شامل</translation>
    </message>
    <message>
        <source>A-Z</source>
        <translation>حروف تہجی</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>سال</translation>
    </message>
    <message>
        <source>Rating</source>
        <translation>ریٹنگ</translation>
    </message>
    <message>
        <source>Sorting...</source>
        <translation>ترتیب دی جا رہی ہے...</translation>
    </message>
    <message>
        <source>Sort</source>
        <translation>ترتیب دیں</translation>
    </message>
    <message>
        <source>Hide category</source>
        <translation>زمرہ چھپائیں</translation>
    </message>
    <message>
        <source>Move (Up and Down, then Enter)</source>
        <translation>منتقل کریں (اوپر اور نیچے، پھر Enter)</translation>
    </message>
    <message>
        <source>Back to the standard order</source>
        <translation>معمول کی ترتیب پر واپس</translation>
    </message>
    <message>
        <source>The change could not be saved</source>
        <translation>تبدیلی محفوظ نہیں ہو سکی</translation>
    </message>
    <message>
        <source>Hide channel</source>
        <translation>چینل چھپائیں</translation>
    </message>
    <message>
        <source>Saved for offline: play it</source>
        <translation>آف لائن کے لیے محفوظ: چلائیں</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>ڈاؤن لوڈ</translation>
    </message>
    <message>
        <source>Keep the download</source>
        <translation>ڈاؤن لوڈ رہنے دیں</translation>
    </message>
    <message>
        <source>Delete the download now</source>
        <translation>ڈاؤن لوڈ ابھی حذف کریں</translation>
    </message>
</context>
<context>
    <name>tiravond::SeriesDetailsPage</name>
    <message>
        <source>Season %1  •  Episode %2</source>
        <extracomment>An episode&apos;s line: its season number, then its episode number.</extracomment>
        <translation>سیزن %1  •  قسط %2</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>چلائیں</translation>
    </message>
    <message>
        <source>Saved for offline: play it</source>
        <translation>آف لائن کے لیے محفوظ: چلائیں</translation>
    </message>
    <message>
        <source>Pause download</source>
        <translation>ڈاؤن لوڈ روکیں</translation>
    </message>
    <message>
        <source>Resume download</source>
        <translation>ڈاؤن لوڈ جاری رکھیں</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>ڈاؤن لوڈ</translation>
    </message>
    <message>
        <source>1 season</source>
        <translation>1 سیزن</translation>
    </message>
    <message>
        <source>%1 seasons</source>
        <translation>%1 سیزن</translation>
    </message>
    <message>
        <source>Season %1</source>
        <translation>سیزن %1</translation>
    </message>
    <message>
        <source>Continue S%1E%2</source>
        <translation>جاری رکھیں S%1E%2</translation>
    </message>
</context>
<context>
    <name>tiravond::SettingsScreen</name>
    <message>
        <source>As the stream chooses</source>
        <translation>جیسے اسٹریم منتخب کرے</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>بند</translation>
    </message>
    <message>
        <source>Automatic (the provider&apos;s time zone)</source>
        <translation>خودکار (فراہم کنندہ کا ٹائم زون)</translation>
    </message>
    <message>
        <source>On</source>
        <translation>چالو</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>ہوم</translation>
    </message>
    <message>
        <source>Preferred audio language</source>
        <translation>پسندیدہ آڈیو زبان</translation>
    </message>
    <message>
        <source>Preferred subtitle language</source>
        <translation>پسندیدہ سب ٹائٹل زبان</translation>
    </message>
    <message>
        <source>Subtitle size</source>
        <translation>سب ٹائٹل کا سائز</translation>
    </message>
    <message>
        <source>Subtitle background</source>
        <translation>سب ٹائٹل کا پس منظر</translation>
    </message>
    <message>
        <source>Remember the tracks chosen for each title</source>
        <translation>ہر ٹائٹل کے لیے منتخب ٹریک یاد رکھیں</translation>
    </message>
    <message>
        <source>Start in</source>
        <translation>شروع کریں</translation>
    </message>
    <message>
        <source>Clock</source>
        <translation>گھڑی</translation>
    </message>
    <message>
        <source>12-hour</source>
        <translation>12 گھنٹے</translation>
    </message>
    <message>
        <source>24-hour</source>
        <translation>24 گھنٹے</translation>
    </message>
    <message>
        <source>Guide time offset</source>
        <translation>گائیڈ کے وقت کا فرق</translation>
    </message>
    <message>
        <source>Hidden</source>
        <translation>چھپے ہوئے</translation>
    </message>
    <message>
        <source>Hidden categories and channels</source>
        <translation>چھپے ہوئے زمرے اور چینل</translation>
    </message>
    <message>
        <source>The change could not be saved</source>
        <translation>تبدیلی محفوظ نہیں ہو سکی</translation>
    </message>
</context>
<context>
    <name>tiravond::TrackSheet</name>
    <message>
        <source>Audio track unavailable</source>
        <translation>آڈیو ٹریک دستیاب نہیں</translation>
    </message>
    <message>
        <source>Subtitle unavailable</source>
        <translation>سب ٹائٹل دستیاب نہیں</translation>
    </message>
</context>
</TS>
