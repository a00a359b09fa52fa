#include "utils/link_check.h"

#include <QDir>
#include <QRegularExpression>

namespace {

bool isWindowsDrivePath(const QString& text) {
    return text.size() >= 3 && text.at(0).isLetter() && text.at(1) == u':' &&
           (text.at(2) == u'\\' || text.at(2) == u'/');
}

// Only absolute forms count: a Unix root, a home-relative "~/", a drive letter with either slash,
// or a UNC share that starts with two backslashes. Relative paths fall through to the address
// checks.
bool isFilePath(const QString& text) {
    return text.startsWith(u'/') || text.startsWith(QStringLiteral("~/")) || isWindowsDrivePath(text) ||
           text.startsWith(QStringLiteral("\\\\"));
}

// The part before the first '/', '?' or '#', without a port: "example.org" in "example.org:8080/x".
QString hostPart(const QString& text) {
    static const QRegularExpression end(QStringLiteral("[/?#]"));
    const qsizetype stop = text.indexOf(end);
    QString host = stop < 0 ? text : text.left(stop);
    if (const qsizetype colon = host.lastIndexOf(u':'); colon >= 0)
        host.truncate(colon);
    // Drops user information by keeping what follows the last '@'.
    if (const qsizetype at = host.lastIndexOf(u'@'); at >= 0)
        host = host.mid(at + 1);
    return host;
}

// A dotted host name ending in a letter label ("www.example.org"), "localhost" or an IPv4 address.
bool looksLikeHost(const QString& host) {
    static const QRegularExpression name(
        QStringLiteral("^(?:[\\p{L}\\p{N}](?:[\\p{L}\\p{N}-]*[\\p{L}\\p{N}])?\\.)+\\p{L}{2,}$"));
    // Only the shape is checked here, so parts up to 999 pass. The strict parse in classify has
    // the final say.
    static const QRegularExpression ipv4(QStringLiteral("^\\d{1,3}(?:\\.\\d{1,3}){3}$"));
    return host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 ||
           name.match(host).hasMatch() || ipv4.match(host).hasMatch();
}

// A scheme as the address's own ("https:", "mailto:"), not a host with a port ("example.org:8080").
QString schemeOf(const QString& text) {
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch match = scheme.match(text);
    // Captures that contain a dot ("example.org:8080") are rejected, and so are one-letter
    // captures. That way "C:notes" is not read as a scheme.
    if (!match.hasMatch() || match.captured(1).contains(u'.') || match.captured(1).size() < 2)
        return {};
    // "localhost:8080" is a host and its port.
    if (match.captured(1).compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return {};
    return match.captured(1).toLower();
}

} // namespace

namespace LinkCheck {

LinkKind classify(const QString& raw) {
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return LinkKind::empty;
    if (isFilePath(text))
        return LinkKind::filePath;
    // Text with its own scheme must parse strictly, or it is invalid rather than notAnAddress.
    if (const QString scheme = schemeOf(text); !scheme.isEmpty()) {
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid())
            return LinkKind::invalid;
        // Web addresses name a host.
        const bool web = scheme == u"http" || scheme == u"https" || scheme == u"ftp";
        if (web && url.host().isEmpty())
            return LinkKind::invalid;
        // file: URLs are reported as file paths, the same kind that isFilePath catches.
        return scheme == u"file" ? LinkKind::filePath : LinkKind::address;
    }
    if (!looksLikeHost(hostPart(text)))
        return LinkKind::notAnAddress;
    const QUrl web(QStringLiteral("https://") + text, QUrl::StrictMode);
    return web.isValid() && !web.host().isEmpty() ? LinkKind::bareAddress : LinkKind::invalid;
}

bool looksLikeAddressOrPath(LinkKind kind) {
    return kind == LinkKind::empty || kind == LinkKind::address || kind == LinkKind::bareAddress ||
           kind == LinkKind::filePath;
}

std::optional<QUrl> toUrl(const QString& raw) {
    const QString text = raw.trimmed();
    if (isFilePath(text)) {
        // Only a leading "~/" is expanded. mid(1) keeps the slash, so "~/a.txt" becomes the home
        // path followed by "/a.txt".
        const QString path = text.startsWith(QStringLiteral("~/")) ? QDir::homePath() + text.mid(1) : text;
        return QUrl::fromLocalFile(path);
    }
    // There is no schemeOf check here: any text that QUrl parses strictly with a non-empty scheme
    // is returned unchanged.
    const QUrl direct(text, QUrl::StrictMode);
    if (direct.isValid() && !direct.scheme().isEmpty())
        return direct;
    const QUrl web(QStringLiteral("https://") + text, QUrl::StrictMode);
    if (web.isValid() && !web.host().isEmpty())
        return web;
    return std::nullopt;
}

} // namespace LinkCheck
