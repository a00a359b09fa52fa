/*
 * Makes new ids from random UUIDs, as text without the surrounding braces.
 */
#include "models/ids.h"

#include <QUuid>

QString newZarnId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}
