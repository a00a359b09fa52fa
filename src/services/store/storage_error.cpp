/*
 * Prepares "path: reason" as UTF-8 once, so what() returns a pointer that lives as long as the
 * error.
 */
#include "services/store/storage_error.h"

StorageError::StorageError(QString path, QString reason)
    : m_path(std::move(path)), m_reason(std::move(reason)),
      m_what(QStringLiteral("%1: %2").arg(m_path, m_reason).toUtf8()) {}
