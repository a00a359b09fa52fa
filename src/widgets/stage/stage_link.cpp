/*
 * Hands the text to LinkCheck::toUrl and returns its result unchanged.
 */
#include "widgets/stage/stage_link.h"

#include "utils/link_check.h"

std::optional<QUrl> normalizeStageLink(const QString& text) {
    return LinkCheck::toUrl(text);
}
