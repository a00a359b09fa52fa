#pragma once

#include <QByteArray>
#include <QTest>

// Word document parts that each hold a readable paragraph but are not one well-formed XML document (or
// carry a document type declaration), for the tests of both Word readers. Adds the column "xml".
inline void addIllFormedWordParts() {
    QTest::addColumn<QByteArray>("xml");
    const QByteArray open =
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:body>";
    const QByteArray close = "</w:body></w:document>";
    auto part = [&](const QByteArray& text) {
        return open + "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>" + close;
    };
    const QByteArray fine = part("WEB SITE (5 mn)");
    QTest::newRow("undeclared entity") << part("web site: \"&testent;\"");
    QTest::newRow("entity from an internal DTD")
        << "<!DOCTYPE w:document [<!ENTITY testent \"x\">]>" + part("web site: \"&testent;\"");
    QTest::newRow("external entity")
        << "<!DOCTYPE w:document [<!ENTITY testent SYSTEM \"file:///etc/hostname\">]>" +
               part("web site: \"&testent;\"");
    QTest::newRow("external DTD") << "<!DOCTYPE w:document SYSTEM \"http://127.0.0.1:9/a.dtd\">" + fine;
    QTest::newRow("control character in text") << part("web \x01 site");
    QTest::newRow("control character in a name") << open + "<w:p\x02><w:r><w:t>web</w:t></w:r></w:p>" + close;
    QTest::newRow("second root element") << fine + "<w:document/>";
    QTest::newRow("text after the root") << fine + "tail";
    QTest::newRow("lone ampersand") << part("web & site");
    QTest::newRow("attribute given twice")
        << open + "<w:p w:rsidR=\"1\" w:rsidR=\"2\"><w:r><w:t>web</w:t></w:r></w:p>" + close;
    QTest::newRow("less-than in an attribute")
        << open + "<w:p w:a=\"<\"><w:r><w:t>web</w:t></w:r></w:p>" + close;
    QTest::newRow("]]> in text") << part("web ]]> site");
    QTest::newRow("unclosed element") << open + "<w:p><w:r><w:t>web</w:t></w:r>" + close;
}
