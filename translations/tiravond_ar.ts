<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar" sourcelanguage="en_US">
<context>
    <name>AudioSubtitleSheet</name>
    <message>
        <source>Audio &amp; Subtitles</source>
        <translation>الصوت والترجمة</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>الصوت</translation>
    </message>
    <message>
        <source>Subtitles</source>
        <translation>الترجمة</translation>
    </message>
</context>
<context>
    <name>BottomSheet</name>
    <message>
        <source>Options</source>
        <extracomment>The name a screen reader gives the sheet of choices rising from the bottom.</extracomment>
        <translation>الخيارات</translation>
    </message>
</context>
<context>
    <name>CatchUpBar</name>
    <message>
        <source>LIVE</source>
        <translation>مباشر</translation>
    </message>
</context>
<context>
    <name>CloseGuard</name>
    <message>
        <source>Close: 1 download will pause</source>
        <translation>إغلاق: سيتوقف تنزيل واحد مؤقتًا</translation>
    </message>
    <message>
        <source>Close: %1 downloads will pause</source>
        <translation>إغلاق: ستتوقف %1 تنزيلات مؤقتًا</translation>
    </message>
    <message>
        <source>They come back paused in DOWNLOADS and resume from where they stopped</source>
        <translation>ستجدها متوقفة في &quot;التنزيلات&quot; وتُستأنف من حيث توقفت</translation>
    </message>
    <message>
        <source>Keep downloading</source>
        <translation>متابعة التنزيل</translation>
    </message>
</context>
<context>
    <name>ContactInfo</name>
    <message>
        <source>For order WhatsApp: %1</source>
        <translation>للطلب عبر واتساب: %1</translation>
    </message>
</context>
<context>
    <name>DesktopPlayerPage</name>
    <message>
        <source>Retry</source>
        <translation>إعادة المحاولة</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>رجوع</translation>
    </message>
    <message>
        <source>Up next: %1</source>
        <translation>التالي: %1</translation>
    </message>
    <message>
        <source>Next episode</source>
        <translation>الحلقة التالية</translation>
    </message>
    <message>
        <source>Replay</source>
        <translation>إعادة التشغيل</translation>
    </message>
</context>
<context>
    <name>GuideNowNext</name>
    <message>
        <source>Next %1</source>
        <translation>التالي %1</translation>
    </message>
    <message>
        <source>Live channel</source>
        <translation>قناة مباشرة</translation>
    </message>
</context>
<context>
    <name>GuideView</name>
    <message>
        <source>Guide · %1</source>
        <extracomment>The guide&apos;s title; %1 is the category shown.</extracomment>
        <translation>الدليل · %1</translation>
    </message>
    <message>
        <source>Enter: play · Home: now · Page Up/Down: more channels</source>
        <extracomment>Key hints; Enter, Home, Page Up and Page Down name keys.</extracomment>
        <translation>Enter: تشغيل · Home: الآن · Page Up/Down: المزيد من القنوات</translation>
    </message>
    <message>
        <source>NOW</source>
        <extracomment>The marker on the guide&apos;s time axis at the present moment.</extracomment>
        <translation>الآن</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>رجوع</translation>
    </message>
    <message>
        <source>No information</source>
        <translation>لا توجد معلومات</translation>
    </message>
</context>
<context>
    <name>HomeScreen</name>
    <message>
        <source>Settings</source>
        <translation>الإعدادات</translation>
    </message>
    <message>
        <source>Choose what to watch</source>
        <translation>اختر ما تشاهده</translation>
    </message>
</context>
<context>
    <name>HomeSectionCard</name>
    <message>
        <source>Tap to load</source>
        <translation>اضغط للتحميل</translation>
    </message>
    <message>
        <source>Refresh %1</source>
        <extracomment>The tooltip of a home card&apos;s refresh button; %1 is the section, such as LIVE TV.</extracomment>
        <translation>تحديث %1</translation>
    </message>
    <message>
        <source>refreshing %1 %</source>
        <extracomment>A home card&apos;s state for screen readers while its section downloads; %1 is the percentage.</extracomment>
        <translation>جارٍ التحديث %1 %</translation>
    </message>
</context>
<context>
    <name>LiveControlsOverlay</name>
    <message>
        <source>Screen size</source>
        <translation>حجم الشاشة</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>إيقاف مؤقت</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>تشغيل</translation>
    </message>
    <message>
        <source>LIVE</source>
        <translation>مباشر</translation>
    </message>
    <message>
        <source>Unmute</source>
        <translation>إلغاء كتم الصوت</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>كتم الصوت</translation>
    </message>
    <message>
        <source>Schedule (G)</source>
        <translation>الجدول (G)</translation>
    </message>
    <message>
        <source>Audio &amp; Subtitles</source>
        <translation>الصوت والترجمة</translation>
    </message>
    <message>
        <source>Exit full screen</source>
        <translation>الخروج من ملء الشاشة</translation>
    </message>
    <message>
        <source>Full screen</source>
        <translation>ملء الشاشة</translation>
    </message>
</context>
<context>
    <name>LiveTvPage</name>
    <message>
        <source>Guide (G)</source>
        <extracomment>The button that opens the programme guide; G is its key.</extracomment>
        <translation>الدليل (G)</translation>
    </message>
    <message>
        <source>Programme guide</source>
        <extracomment>The programme guide button for screen readers.</extracomment>
        <translation>دليل البرامج</translation>
    </message>
</context>
<context>
    <name>LoginScreen</name>
    <message>
        <source>Welcome to your
TV experience</source>
        <translation>مرحبًا بك في
تجربة التلفاز</translation>
    </message>
    <message>
        <source>Sign in to access your entertainment.</source>
        <translation>سجّل الدخول للوصول إلى ترفيهك.</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>تسجيل الدخول</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>اسم المستخدم</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>كلمة المرور</translation>
    </message>
    <message>
        <source>Show password</source>
        <translation>إظهار كلمة المرور</translation>
    </message>
    <message>
        <source>Hide password</source>
        <translation>إخفاء كلمة المرور</translation>
    </message>
    <message>
        <source>LOGIN</source>
        <translation>دخول</translation>
    </message>
    <message>
        <source>Credentials are stored securely on this device.</source>
        <translation>تُحفظ بيانات الدخول بأمان على هذا الجهاز.</translation>
    </message>
</context>
<context>
    <name>MovieDetailsPage</name>
    <message>
        <source>Back</source>
        <translation>رجوع</translation>
    </message>
    <message>
        <source>Director: %1</source>
        <translation>الإخراج: %1</translation>
    </message>
    <message>
        <source>Cast: %1</source>
        <translation>طاقم التمثيل: %1</translation>
    </message>
</context>
<context>
    <name>MovieSeriesVideo</name>
    <message>
        <source>Back</source>
        <translation>رجوع</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>تنزيل</translation>
    </message>
    <message>
        <source>Audio &amp; Subtitles</source>
        <translation>الصوت والترجمة</translation>
    </message>
    <message>
        <source>Screen size</source>
        <translation>حجم الشاشة</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>إيقاف مؤقت</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>تشغيل</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>مستوى الصوت</translation>
    </message>
    <message>
        <source>Exit full screen</source>
        <translation>الخروج من ملء الشاشة</translation>
    </message>
    <message>
        <source>Full screen</source>
        <translation>ملء الشاشة</translation>
    </message>
</context>
<context>
    <name>PlayerFavoriteButton</name>
    <message>
        <source>Remove favorite</source>
        <translation>إزالة من المفضلة</translation>
    </message>
    <message>
        <source>Add favorite</source>
        <translation>إضافة إلى المفضلة</translation>
    </message>
</context>
<context>
    <name>RecoveryNotice</name>
    <message>
        <source>Attempt %1</source>
        <extracomment>The reconnection attempt under way; %1 is its number.</extracomment>
        <translation>المحاولة %1</translation>
    </message>
</context>
<context>
    <name>RefreshableContentPage</name>
    <message numerus="yes">
        <source>%Ln items</source>
        <extracomment>The count of a section&apos;s items in its title bar.</extracomment>
        <translation>
            <numerusform>%Ln عنصر</numerusform>
            <numerusform>عنصر واحد</numerusform>
            <numerusform>عنصران</numerusform>
            <numerusform>%Ln عناصر</numerusform>
            <numerusform>%Ln عنصرًا</numerusform>
            <numerusform>%Ln عنصر</numerusform>
        </translation>
    </message>
    <message>
        <source>Back</source>
        <translation>رجوع</translation>
    </message>
</context>
<context>
    <name>ScheduleSheet</name>
    <message>
        <source>Schedule</source>
        <translation>الجدول</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>جارٍ التحميل…</translation>
    </message>
    <message>
        <source>Enter: watch · Esc: close</source>
        <translation>Enter: مشاهدة · Esc: إغلاق</translation>
    </message>
    <message>
        <source>LIVE</source>
        <translation>مباشر</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>قيد التشغيل</translation>
    </message>
    <message>
        <source>Watch</source>
        <translation>مشاهدة</translation>
    </message>
</context>
<context>
    <name>SectionBrowser</name>
    <message>
        <source>Sort</source>
        <translation>الترتيب</translation>
    </message>
    <message>
        <source>Menu or hold Enter: more</source>
        <extracomment>Key hint: the Menu key, or Enter held down, shows more actions for a card.</extracomment>
        <translation>Menu أو الضغط المطوّل على Enter: المزيد</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>رجوع</translation>
    </message>
    <message>
        <source>Categories</source>
        <extracomment>The list of a section&apos;s categories, for screen readers.</extracomment>
        <translation>الفئات</translation>
    </message>
    <message>
        <source>favourite</source>
        <extracomment>A card&apos;s state for screen readers: the item is among the favourites.</extracomment>
        <translation>مفضّل</translation>
    </message>
    <message>
        <source>Catch-up</source>
        <translation>المشاهدة السابقة</translation>
    </message>
    <message>
        <source>Favourite</source>
        <translation>مفضّل</translation>
    </message>
    <message>
        <source>No results for “%1”</source>
        <translation>لا توجد نتائج لـ “%1”</translation>
    </message>
    <message>
        <source>No results</source>
        <translation>لا توجد نتائج</translation>
    </message>
</context>
<context>
    <name>SeriesDetailsPage</name>
    <message>
        <source>Back</source>
        <translation>رجوع</translation>
    </message>
    <message>
        <source>Cast: %1</source>
        <translation>طاقم التمثيل: %1</translation>
    </message>
    <message>
        <source>Watched</source>
        <translation>تمت المشاهدة</translation>
    </message>
</context>
<context>
    <name>SettingsScreen</name>
    <message>
        <source>Settings</source>
        <translation>الإعدادات</translation>
    </message>
</context>
<context>
    <name>TextPrompt</name>
    <message>
        <source>OK</source>
        <translation>موافق</translation>
    </message>
</context>
<context>
    <name>tiravond</name>
    <message>
        <source>Expired: %1</source>
        <translation>انتهى في: %1</translation>
    </message>
    <message>
        <source>Subscription ended</source>
        <translation>انتهى الاشتراك</translation>
    </message>
    <message>
        <source>The programme guide could not be saved</source>
        <translation>تعذّر حفظ دليل البرامج</translation>
    </message>
    <message>
        <source>Enter username and password.</source>
        <translation>أدخل اسم المستخدم وكلمة المرور.</translation>
    </message>
    <message>
        <source>Invalid username or password</source>
        <translation>اسم المستخدم أو كلمة المرور غير صحيحة</translation>
    </message>
    <message>
        <source>Unable to connect to the server. Please try again.</source>
        <translation>تعذّر الاتصال بالخادم. يُرجى المحاولة مرة أخرى.</translation>
    </message>
    <message>
        <source>Your saved sign-in could not be unlocked on this computer. Please sign in again.</source>
        <translation>تعذّر فتح بيانات الدخول المحفوظة على هذا الحاسوب. يُرجى تسجيل الدخول مرة أخرى.</translation>
    </message>
    <message>
        <source>Unable to refresh. Please try again.</source>
        <translation>تعذّر التحديث. يُرجى المحاولة مرة أخرى.</translation>
    </message>
    <message>
        <source>This section could not be saved</source>
        <translation>تعذّر حفظ هذا القسم</translation>
    </message>
    <message>
        <source>Search categories</source>
        <translation>البحث في الفئات</translation>
    </message>
    <message>
        <source>Remove favorite</source>
        <translation>إزالة من المفضلة</translation>
    </message>
    <message>
        <source>Delete download</source>
        <translation>حذف التنزيل</translation>
    </message>
    <message>
        <source>Remove from Continue Watching</source>
        <translation>إزالة من &quot;متابعة المشاهدة&quot;</translation>
    </message>
    <message>
        <source>Search series categories</source>
        <translation>البحث في فئات المسلسلات</translation>
    </message>
    <message>
        <source>Search series</source>
        <translation>البحث في المسلسلات</translation>
    </message>
    <message>
        <source>Unable to load episodes.</source>
        <translation>تعذّر تحميل الحلقات.</translation>
    </message>
    <message>
        <source>No episodes supplied by provider.</source>
        <translation>لم يوفّر المزوّد أي حلقات.</translation>
    </message>
    <message>
        <source>ALL</source>
        <translation>الكل</translation>
    </message>
    <message>
        <source>UNCATEGORIZED</source>
        <translation>بدون فئة</translation>
    </message>
    <message>
        <source>CONTINUE WATCHING</source>
        <translation>متابعة المشاهدة</translation>
    </message>
    <message>
        <source>FAVOURITES</source>
        <translation>المفضلة</translation>
    </message>
    <message>
        <source>DOWNLOADS</source>
        <translation>التنزيلات</translation>
    </message>
    <message>
        <source>Waiting to download</source>
        <translation>في انتظار التنزيل</translation>
    </message>
    <message>
        <source>Starting download</source>
        <translation>جارٍ بدء التنزيل</translation>
    </message>
    <message>
        <source>Resuming download</source>
        <translation>جارٍ استئناف التنزيل</translation>
    </message>
    <message>
        <source>Downloading </source>
        <translation>جارٍ التنزيل </translation>
    </message>
    <message>
        <source>Pausing...</source>
        <translation>جارٍ الإيقاف المؤقت...</translation>
    </message>
    <message>
        <source>Paused </source>
        <translation>متوقف مؤقتًا </translation>
    </message>
    <message>
        <source>Saved for offline</source>
        <translation>محفوظ للمشاهدة دون اتصال</translation>
    </message>
    <message>
        <source>Unable to download</source>
        <translation>تعذّر التنزيل</translation>
    </message>
    <message>
        <source>Deleting...</source>
        <translation>جارٍ الحذف...</translation>
    </message>
    <message>
        <source>not enough disk space</source>
        <translation>لا توجد مساحة كافية على القرص</translation>
    </message>
    <message numerus="yes">
        <source>%Ln seconds</source>
        <extracomment>How long to wait, in &quot;The provider is busy. Please try again in %1.&quot;</extracomment>
        <translation>
            <numerusform>%Ln ثانية</numerusform>
            <numerusform>ثانية واحدة</numerusform>
            <numerusform>ثانيتين</numerusform>
            <numerusform>%Ln ثوانٍ</numerusform>
            <numerusform>%Ln ثانية</numerusform>
            <numerusform>%Ln ثانية</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln minutes</source>
        <extracomment>How long to wait, in &quot;The provider is busy. Please try again in %1.&quot;</extracomment>
        <translation>
            <numerusform>%Ln دقيقة</numerusform>
            <numerusform>دقيقة واحدة</numerusform>
            <numerusform>دقيقتين</numerusform>
            <numerusform>%Ln دقائق</numerusform>
            <numerusform>%Ln دقيقة</numerusform>
            <numerusform>%Ln دقيقة</numerusform>
        </translation>
    </message>
    <message>
        <source>Your subscription has expired</source>
        <translation>انتهى اشتراكك</translation>
    </message>
    <message>
        <source>Your subscription expired on %1</source>
        <translation>انتهى اشتراكك في %1</translation>
    </message>
    <message>
        <source>This account has been disabled by the provider</source>
        <translation>عطّل المزوّد هذا الحساب</translation>
    </message>
    <message>
        <source>Too many devices are using this account right now. Stop one and try again.</source>
        <translation>يستخدم هذا الحساب عدد كبير من الأجهزة الآن. أوقف أحدها وحاول مرة أخرى.</translation>
    </message>
    <message>
        <source>The provider refused this connection (its firewall, or a block on your country or network)</source>
        <translation>رفض المزوّد هذا الاتصال (جدار الحماية لديه، أو حظر على بلدك أو شبكتك)</translation>
    </message>
    <message>
        <source>The provider is busy. Please try again later.</source>
        <translation>المزوّد مشغول. يُرجى المحاولة لاحقًا.</translation>
    </message>
    <message>
        <source>The provider is busy. Please try again in %1.</source>
        <translation>المزوّد مشغول. يُرجى المحاولة بعد %1.</translation>
    </message>
    <message>
        <source>No network connection. Check your connection and try again.</source>
        <translation>لا يوجد اتصال بالشبكة. تحقّق من اتصالك وحاول مرة أخرى.</translation>
    </message>
    <message>
        <source>Secure connection to the service failed</source>
        <translation>فشل الاتصال الآمن بالخدمة</translation>
    </message>
    <message>
        <source>Reconnecting...</source>
        <translation>جارٍ إعادة الاتصال...</translation>
    </message>
    <message>
        <source>Too many connections on this account. Trying again...</source>
        <translation>اتصالات كثيرة على هذا الحساب. جارٍ المحاولة مرة أخرى...</translation>
    </message>
    <message>
        <source>This programme is not available</source>
        <translation>هذا البرنامج غير متاح</translation>
    </message>
    <message>
        <source>Auto</source>
        <extracomment>The audio or subtitle choice that lets the stream decide.</extracomment>
        <translation>تلقائي</translation>
    </message>
    <message>
        <source>Off</source>
        <extracomment>The subtitle or audio choice that turns the track off.</extracomment>
        <translation>إيقاف</translation>
    </message>
    <message>
        <source>Track %1</source>
        <extracomment>An audio track without a name or language; %1 is its number.</extracomment>
        <translation>المسار %1</translation>
    </message>
    <message>
        <source>Subtitle %1</source>
        <extracomment>A subtitle track without a name or language; %1 is its number.</extracomment>
        <translation>الترجمة %1</translation>
    </message>
    <message>
        <source>Something went wrong. Please try again.</source>
        <translation>حدث خطأ ما. يُرجى المحاولة مرة أخرى.</translation>
    </message>
    <message>
        <source>Unable to play this stream.</source>
        <translation>تعذّر تشغيل هذا البث.</translation>
    </message>
</context>
<context>
    <name>tiravond::CatalogPage</name>
    <message>
        <source>Search %1 categories</source>
        <extracomment>The category search field&apos;s hint; %1 is the section, such as Movies.</extracomment>
        <translation>البحث في فئات %1</translation>
    </message>
    <message>
        <source>Search %1</source>
        <extracomment>The item search field&apos;s hint; %1 is the section, such as Movies.</extracomment>
        <translation>البحث في %1</translation>
    </message>
</context>
<context>
    <name>tiravond::ChannelSwitcher</name>
    <message>
        <source>No channel %1</source>
        <extracomment>A channel number typed on the remote that no channel has.</extracomment>
        <translation>لا توجد قناة %1</translation>
    </message>
</context>
<context>
    <name>tiravond::DesktopPlayerPage</name>
    <message>
        <source>Resumed from %1</source>
        <translation>استُؤنف من %1</translation>
    </message>
    <message>
        <source>Added to favorites</source>
        <translation>أُضيف إلى المفضلة</translation>
    </message>
    <message>
        <source>Removed from favorites</source>
        <translation>أُزيل من المفضلة</translation>
    </message>
    <message>
        <source>Download started — check Downloads</source>
        <translation>بدأ التنزيل — راجع التنزيلات</translation>
    </message>
</context>
<context>
    <name>tiravond::GuideScreen</name>
    <message>
        <source>This programme cannot be watched again</source>
        <translation>لا يمكن مشاهدة هذا البرنامج مرة أخرى</translation>
    </message>
</context>
<context>
    <name>tiravond::HomeScreen</name>
    <message>
        <source>LIVE TV</source>
        <translation>البث المباشر</translation>
    </message>
    <message>
        <source>MOVIES</source>
        <translation>الأفلام</translation>
    </message>
    <message>
        <source>TV SERIES</source>
        <translation>المسلسلات</translation>
    </message>
    <message>
        <source>User: %1</source>
        <extracomment>The home screen&apos;s footer: the signed-in account&apos;s user name.</extracomment>
        <translation>المستخدم: %1</translation>
    </message>
    <message>
        <source>Time: %1</source>
        <extracomment>The home screen&apos;s footer clock.</extracomment>
        <translation>الوقت: %1</translation>
    </message>
    <message>
        <source>Expiry unavailable</source>
        <translation>تاريخ الانتهاء غير متاح</translation>
    </message>
    <message>
        <source>Expires: %1</source>
        <extracomment>The home screen&apos;s footer: the day the subscription ends.</extracomment>
        <translation>ينتهي في: %1</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>تسجيل الخروج</translation>
    </message>
    <message>
        <source>Return to sign in</source>
        <translation>العودة إلى تسجيل الدخول</translation>
    </message>
    <message>
        <source>Language</source>
        <extracomment>The settings entry that chooses the language of the menus; its line names the current one.</extracomment>
        <translation>اللغة</translation>
    </message>
    <message>
        <source>Browser</source>
        <translation>المتصفح</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>قياسي</translation>
    </message>
    <message>
        <source>User-Agent for streams and downloads</source>
        <translation>‏User-Agent للبث والتنزيلات</translation>
    </message>
    <message>
        <source>Type the text your provider asks for</source>
        <translation>اكتب النص الذي يطلبه مزوّدك</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>مخصص</translation>
    </message>
    <message>
        <source>Custom User-Agent</source>
        <translation>‏User-Agent مخصص</translation>
    </message>
    <message>
        <source>A User-Agent is one line of English letters, digits and punctuation, up to %1 characters.</source>
        <translation>‏User-Agent سطر واحد من الحروف الإنجليزية والأرقام وعلامات الترقيم، حتى %1 حرفًا.</translation>
    </message>
    <message>
        <source>Streams and downloads now use: %1</source>
        <translation>يستخدم البث والتنزيلات الآن: %1</translation>
    </message>
    <message>
        <source>The language could not be saved</source>
        <extracomment>The language was applied but could not be kept for the next start.</extracomment>
        <translation>تعذّر حفظ اللغة</translation>
    </message>
    <message>
        <source>Hidden</source>
        <translation>المخفية</translation>
    </message>
    <message>
        <source>Hidden categories and channels: choose one to show it again</source>
        <translation>الفئات والقنوات المخفية: اختر واحدة لإظهارها مجددًا</translation>
    </message>
    <message>
        <source>%1: category</source>
        <translation>%1: فئة</translation>
    </message>
    <message>
        <source>%1: channel</source>
        <translation>%1: قناة</translation>
    </message>
    <message>
        <source>Nothing is hidden</source>
        <translation>لا يوجد شيء مخفي</translation>
    </message>
    <message>
        <source>The change could not be saved</source>
        <translation>تعذّر حفظ التغيير</translation>
    </message>
    <message>
        <source>Shown again: %1</source>
        <translation>أُظهر مجددًا: %1</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>الإعدادات</translation>
    </message>
    <message>
        <source>Languages, subtitles, start section, clock and guide</source>
        <translation>اللغات والترجمة وقسم البدء والساعة والدليل</translation>
    </message>
    <message>
        <source>Stay signed in</source>
        <translation>البقاء مسجّلًا</translation>
    </message>
    <message>
        <source>Sign out now</source>
        <translation>تسجيل الخروج الآن</translation>
    </message>
    <message>
        <source>Your user name and password are needed to sign in again</source>
        <translation>ستحتاج إلى اسم المستخدم وكلمة المرور لتسجيل الدخول مجددًا</translation>
    </message>
</context>
<context>
    <name>tiravond::MovieDetailsPage</name>
    <message>
        <source>%1 min</source>
        <translation>%1 د</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1 س %2 د</translation>
    </message>
    <message>
        <source>Resume at %1</source>
        <translation>استئناف من %1</translation>
    </message>
    <message>
        <source>Start over</source>
        <translation>البدء من جديد</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>تشغيل</translation>
    </message>
    <message>
        <source>Play offline</source>
        <translation>تشغيل دون اتصال</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>تنزيل</translation>
    </message>
    <message>
        <source>Remove from favourites</source>
        <translation>إزالة من المفضلة</translation>
    </message>
    <message>
        <source>Add to favourites</source>
        <translation>إضافة إلى المفضلة</translation>
    </message>
    <message>
        <source>Trailer</source>
        <translation>الإعلان</translation>
    </message>
    <message>
        <source>The trailer could not be opened.</source>
        <translation>تعذّر فتح الإعلان.</translation>
    </message>
</context>
<context>
    <name>tiravond::PlaybackSession</name>
    <message>
        <source>Another User-Agent, chosen in the settings, may be let in.</source>
        <translation>قد يُقبل ‏User-Agent آخر تختاره من الإعدادات.</translation>
    </message>
</context>
<context>
    <name>tiravond::PlayerChrome</name>
    <message>
        <source>Muted</source>
        <translation>الصوت مكتوم</translation>
    </message>
    <message>
        <source>Volume on</source>
        <translation>الصوت مفعّل</translation>
    </message>
</context>
<context>
    <name>tiravond::PlayerGuide</name>
    <message>
        <source>This programme cannot be watched again</source>
        <translation>لا يمكن مشاهدة هذا البرنامج مرة أخرى</translation>
    </message>
</context>
<context>
    <name>tiravond::RefreshableContentPage</name>
    <message>
        <source>Live TV</source>
        <translation>البث المباشر</translation>
    </message>
    <message>
        <source>Movies</source>
        <translation>الأفلام</translation>
    </message>
    <message>
        <source>TV Series</source>
        <translation>المسلسلات</translation>
    </message>
</context>
<context>
    <name>tiravond::SectionPage</name>
    <message>
        <source>Remove from favourites</source>
        <translation>إزالة من المفضلة</translation>
    </message>
    <message>
        <source>Add to favourites</source>
        <translation>إضافة إلى المفضلة</translation>
    </message>
    <message>
        <source>Remove from continue watching</source>
        <translation>إزالة من &quot;متابعة المشاهدة&quot;</translation>
    </message>
    <message>
        <source>Pause download</source>
        <translation>إيقاف التنزيل مؤقتًا</translation>
    </message>
    <message>
        <source>Resume download</source>
        <translation>استئناف التنزيل</translation>
    </message>
    <message>
        <source>Delete download</source>
        <translation>حذف التنزيل</translation>
    </message>
    <message>
        <source>Provider order</source>
        <translation>ترتيب المزوّد</translation>
    </message>
    <message>
        <source>Newest added</source>
        <translation>الأحدث إضافة</translation>
    </message>
    <message>
        <source>A-Z</source>
        <translation>أ-ي</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>السنة</translation>
    </message>
    <message>
        <source>Rating</source>
        <translation>التقييم</translation>
    </message>
    <message>
        <source>Sorting...</source>
        <translation>جارٍ الترتيب...</translation>
    </message>
    <message>
        <source>Sort</source>
        <translation>الترتيب</translation>
    </message>
    <message>
        <source>Hide category</source>
        <translation>إخفاء الفئة</translation>
    </message>
    <message>
        <source>Move (Up and Down, then Enter)</source>
        <translation>نقل (أعلى وأسفل، ثم Enter)</translation>
    </message>
    <message>
        <source>Back to the standard order</source>
        <translation>العودة إلى الترتيب المعتاد</translation>
    </message>
    <message>
        <source>The change could not be saved</source>
        <translation>تعذّر حفظ التغيير</translation>
    </message>
    <message>
        <source>Hide channel</source>
        <translation>إخفاء القناة</translation>
    </message>
    <message>
        <source>Saved for offline: play it</source>
        <translation>محفوظ دون اتصال: شغّله</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>تنزيل</translation>
    </message>
    <message>
        <source>Keep the download</source>
        <translation>الإبقاء على التنزيل</translation>
    </message>
    <message>
        <source>Delete the download now</source>
        <translation>حذف التنزيل الآن</translation>
    </message>
</context>
<context>
    <name>tiravond::SeriesDetailsPage</name>
    <message>
        <source>Season %1  •  Episode %2</source>
        <extracomment>An episode&apos;s line: its season number, then its episode number.</extracomment>
        <translation>الموسم %1  •  الحلقة %2</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>تشغيل</translation>
    </message>
    <message>
        <source>Saved for offline: play it</source>
        <translation>محفوظ دون اتصال: شغّله</translation>
    </message>
    <message>
        <source>Pause download</source>
        <translation>إيقاف التنزيل مؤقتًا</translation>
    </message>
    <message>
        <source>Resume download</source>
        <translation>استئناف التنزيل</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>تنزيل</translation>
    </message>
    <message>
        <source>1 season</source>
        <translation>موسم واحد</translation>
    </message>
    <message>
        <source>%1 seasons</source>
        <translation>%1 مواسم</translation>
    </message>
    <message>
        <source>Season %1</source>
        <translation>الموسم %1</translation>
    </message>
    <message>
        <source>Continue S%1E%2</source>
        <translation>متابعة S%1E%2</translation>
    </message>
</context>
<context>
    <name>tiravond::SettingsScreen</name>
    <message>
        <source>As the stream chooses</source>
        <translation>كما يختار البث</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>إيقاف</translation>
    </message>
    <message>
        <source>Automatic (the provider&apos;s time zone)</source>
        <translation>تلقائي (المنطقة الزمنية للمزوّد)</translation>
    </message>
    <message>
        <source>On</source>
        <translation>تشغيل</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>الرئيسية</translation>
    </message>
    <message>
        <source>Preferred audio language</source>
        <translation>لغة الصوت المفضلة</translation>
    </message>
    <message>
        <source>Preferred subtitle language</source>
        <translation>لغة الترجمة المفضلة</translation>
    </message>
    <message>
        <source>Subtitle size</source>
        <translation>حجم الترجمة</translation>
    </message>
    <message>
        <source>Subtitle background</source>
        <translation>خلفية الترجمة</translation>
    </message>
    <message>
        <source>Remember the tracks chosen for each title</source>
        <translation>تذكّر المسارات المختارة لكل عنوان</translation>
    </message>
    <message>
        <source>Start in</source>
        <translation>البدء في</translation>
    </message>
    <message>
        <source>Clock</source>
        <translation>الساعة</translation>
    </message>
    <message>
        <source>12-hour</source>
        <translation>12 ساعة</translation>
    </message>
    <message>
        <source>24-hour</source>
        <translation>24 ساعة</translation>
    </message>
    <message>
        <source>Guide time offset</source>
        <translation>فرق توقيت الدليل</translation>
    </message>
    <message>
        <source>Hidden</source>
        <translation>المخفية</translation>
    </message>
    <message>
        <source>Hidden categories and channels</source>
        <translation>الفئات والقنوات المخفية</translation>
    </message>
    <message>
        <source>The change could not be saved</source>
        <translation>تعذّر حفظ التغيير</translation>
    </message>
</context>
<context>
    <name>tiravond::TrackSheet</name>
    <message>
        <source>Audio track unavailable</source>
        <translation>المسار الصوتي غير متاح</translation>
    </message>
    <message>
        <source>Subtitle unavailable</source>
        <translation>الترجمة غير متاحة</translation>
    </message>
</context>
</TS>
