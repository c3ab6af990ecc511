<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en_US">
<context>
    <name>RefreshableContentPage</name>
    <message numerus="yes">
        <source>%Ln items</source>
        <extracomment>The count of a section&apos;s items in its title bar.</extracomment>
        <translation>
            <numerusform>%Ln item</numerusform>
            <numerusform>%Ln items</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tiravond</name>
    <message numerus="yes">
        <source>%Ln seconds</source>
        <extracomment>How long to wait, in &quot;The provider is busy. Please try again in %1.&quot;</extracomment>
        <translation>
            <numerusform>%Ln second</numerusform>
            <numerusform>%Ln seconds</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln minutes</source>
        <extracomment>How long to wait, in &quot;The provider is busy. Please try again in %1.&quot;</extracomment>
        <translation>
            <numerusform>%Ln minute</numerusform>
            <numerusform>%Ln minutes</numerusform>
        </translation>
    </message>
</context>
</TS>
