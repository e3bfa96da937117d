<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>StepDisplayWidget</name>
    <message>
        <source>Exchange %1 attachment in step %2</source>
        <translation>在第 %2 步更换附件 %1</translation>
    </message>
    <message>
        <source>Glaze %1 mm in step %2</source>
        <translation>在第 %2 步减径 %1 mm</translation>
    </message>
    <message>
        <source>Paste %1 attachment in step %2</source>
        <translation>在第 %2 步粘贴附件 %1</translation>
    </message>
    <message>
        <source>Remove %1 attachment in step %2</source>
        <translation>在第 %2 步磨除附件 %1</translation>
    </message>
</context>
</TS>
