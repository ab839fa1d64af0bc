/*
 * Delivers each user message to the registered receiver, or to the message box when there is none,
 * and keeps errors of either away from the sender. Scopes save the former target and link into a
 * stack, which a dying receiver walks to remove itself.
 */
#include "framework/UUserMessage.h"

#include <iostream>
#include <typeinfo>

namespace {

TUserMessageReceiver* gTarget = nullptr;       // borrowed
TMessageTargetScope* gInnermostScope = nullptr;  // the scopes form a stack through FOuter
TMessageBoxHandler gMessageBox;
TReceiverErrorHandler gReceiverError;

const char* KindCaption(TUserMessageType aType) {
  switch (aType) {
    case umtWarning: return "Warning";
    case umtError: return "Error";
    default: return "Information";
  }
}

void ReportReceiverError(const std::exception& aError) {
  if (gReceiverError) {
    try {
      gReceiverError(aError);
    } catch (...) {
      // The handler of last resort must not bring the sender down either.
    }
    return;
  }
  std::cerr << DemangledClassName(typeid(aError).name()) << ": " << aError.what() << std::endl;
}

}  // namespace

TUserMessageReceiver::~TUserMessageReceiver() {
  if (gTarget == this) gTarget = nullptr;
  // An open scope may still hold this receiver as the one to restore; left in place, it would be
  // registered again after its destruction.
  for (TMessageTargetScope* s = gInnermostScope; s != nullptr; s = s->FOuter)
    if (s->FPrevious == this) s->FPrevious = nullptr;
}

void TUserMessage::setText(const std::string& aText, TUserMessageType aType) {
  FText = aText;
  FType = aType;
  TUserMessageReceiver* target = gTarget;
  // The message box is covered too, so an error from its handler is reported in the same way.
  try {
    if (target == nullptr) {
      ShowMessageBox(aText, aType);
    } else {
      target->UMLogMessage(*this);
    }
  } catch (const std::exception& e) {
    ReportReceiverError(e);
  } catch (...) {
    ReportReceiverError(std::runtime_error("Unknown error in the receiver of user messages"));
  }
}

TUserMessage& GetUserMessage() {
  static TUserMessage sink;
  return sink;
}

void SetMessageTarget(TUserMessageReceiver* aTarget) { gTarget = aTarget; }

TUserMessageReceiver* GetMessageTarget() { return gTarget; }

// Both globals are saved before the body replaces them. Scopes must end in reverse order of
// creation, because each destructor puts back what its own constructor found.
TMessageTargetScope::TMessageTargetScope(TUserMessageReceiver* aTarget)
    : FPrevious(gTarget), FOuter(gInnermostScope) {
  gInnermostScope = this;
  gTarget = aTarget;
}

TMessageTargetScope::~TMessageTargetScope() {
  // This also discards a target set through SetMessageTarget while the scope was open.
  gTarget = FPrevious;
  gInnermostScope = FOuter;
}

void SetMessageBoxHandler(TMessageBoxHandler aHandler) { gMessageBox = std::move(aHandler); }

void ShowMessageBox(const std::string& aText, TUserMessageType aType) {
  if (gMessageBox) {
    gMessageBox(aText, aType);
    return;
  }
  std::cerr << KindCaption(aType) << ": " << aText << std::endl;
}

void SetReceiverErrorHandler(TReceiverErrorHandler aHandler) { gReceiverError = std::move(aHandler); }
