#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// What a node's link text stands for. The link is stored as typed; these rules only read it.
enum class LinkKind {
    empty,        // nothing but white space
    address,      // an address with its scheme ("https://…", "mailto:…")
    bareAddress,  // a web address without a scheme ("example.org/slides")
    filePath,     // an absolute file path ("/home/…", "~/…", "C:\…", "\\server\…")
    invalid,      // shaped like an address but does not parse ("http://exa mple.org")
    notAnAddress, // anything else ("not a url")
};

namespace LinkCheck {

LinkKind classify(const QString& text);
// True for the kinds a link dialog accepts without a word.
bool looksLikeAddressOrPath(LinkKind kind);
// The address to open: a file path as a local file; otherwise the text as it is when it parses
// with a scheme, else with "https://" put in front; none when that does not parse either.
std::optional<QUrl> toUrl(const QString& text);

} // namespace LinkCheck
