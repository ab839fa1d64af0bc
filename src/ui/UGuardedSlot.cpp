/*
 * Reduces the exception in flight, or a ready message, to a sender class and a text, which go to
 * one process-wide handler or to standard error.
 */
#include "ui/UGuardedSlot.h"

#include <QMetaObject>
#include <iostream>

namespace {
TUnhandledExceptionHandler gHandler;

void Deliver(const QObject* aSender, const QString& aMessage) noexcept {
  const QString sender = SenderClassName(aSender);
  try {
    if (gHandler) {
      gHandler(sender, aMessage);
      return;
    }
  } catch (...) {
    // The handler of last resort must not throw into the event loop either.
  }
  // Reached without a handler and also after the handler threw, so the message is not lost.
  std::cerr << sender.toStdString() << ": " << aMessage.toStdString() << std::endl;
}
}  // namespace

void SetUnhandledExceptionHandler(TUnhandledExceptionHandler aHandler) { gHandler = std::move(aHandler); }

QString SenderClassName(const QObject* aSender) {
  if (aSender == nullptr) return QStringLiteral("TObject");
  return QString::fromLatin1(aSender->metaObject()->className());
}

void HandleCurrentException(const QObject* aSender) noexcept {
  QString message;
  try {
    // Rethrows what the caller is catching to learn its type; with nothing in flight this would
    // terminate the program.
    throw;
  } catch (const std::exception& e) {
    message = QString::fromStdString(e.what());
  } catch (...) {
    message = QStringLiteral("Unknown exception");
  }
  Deliver(aSender, message);
}

void HandleUnhandledMessage(const QObject* aSender, const QString& aMessage) noexcept {
  Deliver(aSender, aMessage);
}
