/*
 * Holds the shared services, the language and the scheme, and turns changes of the last two into
 * signals.
 */
#include "widgets/ui_context.h"

#include "l10n/app_localizations.h"

UiContext::UiContext(Parts parts, const AppLocalizations& l10n, ColorScheme scheme, QObject* parent)
    : QObject(parent), m_parts(parts), m_l10n(&l10n), m_scheme(std::move(scheme)) {}

void UiContext::setL10n(const AppLocalizations& l10n) {
    // Only a different object counts; setting the same localisations again emits nothing.
    if (m_l10n == &l10n)
        return;
    m_l10n = &l10n;
    Q_EMIT languageChanged();
}

void UiContext::setScheme(const ColorScheme& scheme) {
    // Always emits, even for an equal scheme, since ColorScheme declares no comparison.
    m_scheme = scheme;
    Q_EMIT schemeChanged();
}

void UiContext::showMessage(const QString& text) {
    // A default MessageAction has an empty label and no callback.
    Q_EMIT messageRequested(text, MessageAction());
}

void UiContext::showMessage(const QString& text, const MessageAction& action) {
    Q_EMIT messageRequested(text, action);
}
