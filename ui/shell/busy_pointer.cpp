/*
 * Pushes a wait cursor onto Qt's override stack and pops it on destruction, so nested objects
 * unwind in order.
 */
#include "ui/shell/busy_pointer.h"

#include <QCursor>
#include <QGuiApplication>

BusyPointer::BusyPointer() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

BusyPointer::~BusyPointer() { QGuiApplication::restoreOverrideCursor(); }
