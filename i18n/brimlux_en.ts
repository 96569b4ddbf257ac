<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Localizable</name>
    <message>
        <source>Filter:Lifestyle</source>
        <comment>Collection View cell subtitle for Lifestyle</comment>
        <translation>Lifestyle</translation>
    </message>
    <message>
        <source>Filter:City</source>
        <comment>Collection View cell subtitle for City</comment>
        <translation>City</translation>
    </message>
    <message>
        <source>Filter:Nature</source>
        <comment>Collection View cell subtitle for Nature</comment>
        <translation>Nature</translation>
    </message>
    <message>
        <source>Filter:Selfie</source>
        <comment>Collection View cell subtitle for Selfie</comment>
        <translation>Selfie</translation>
    </message>
</context>
</TS>
