#include "widgets/stage/stage_link.h"

std::optional<QUrl> normalizeStageLink(const QString& text) {
    const QUrl direct(text, QUrl::StrictMode);
    if (direct.isValid() && !direct.scheme().isEmpty())
        return direct;
    const QUrl web(QStringLiteral("https://") + text, QUrl::StrictMode);
    if (web.isValid() && !web.host().isEmpty())
        return web;
    return std::nullopt;
}
