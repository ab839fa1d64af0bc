#pragma once
// The guarded-slot funnel: no exception crosses Qt's event loop. Slot bodies run through
// RunGuarded (or are connected with ConnectGuarded); whatever escapes them goes to the one
// handler of unhandled exceptions, which the main window installs (log window and program log).
// TGuardedApplication catches what escapes an event handler the same way.

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

// Receives the class name of the object in whose handler the error arose ("TFormMain") and the
// error's message.
using TUnhandledExceptionHandler = std::function<void(const QString& aSenderClass, const QString& aMessage)>;

// Installs the handler; empty restores the default, which writes "<class>: <message>" to standard
// error.
void SetUnhandledExceptionHandler(TUnhandledExceptionHandler aHandler);

// The class name reported for aSender: its meta-object's class name; "TObject" for none.
QString SenderClassName(const QObject* aSender);

// Hands the exception in flight (call from a catch block) to the handler with aSender's class.
// Never throws.
void HandleCurrentException(const QObject* aSender) noexcept;
// Hands an error message to the handler as if an exception with it had escaped.
void HandleUnhandledMessage(const QObject* aSender, const QString& aMessage) noexcept;

// Runs aBody; whatever it throws goes to the handler with aSender as sender.
template <class F>
void RunGuarded(const QObject* aSender, F&& aBody) noexcept {
  try {
    std::forward<F>(aBody)();
  } catch (...) {
    HandleCurrentException(aSender);
  }
}

namespace guarded_detail {
template <class F, class Tuple, std::size_t... I>
constexpr bool InvocableWith(std::index_sequence<I...>) {
  return std::is_invocable_v<F&, std::tuple_element_t<I, Tuple>...>;
}
// Calls aBody with the longest leading part of aArgs it accepts, as a slot takes a signal's.
template <std::size_t N, class F, class... A>
void CallLeading(F& aBody, A&&... aArgs) {
  using Tuple = std::tuple<A&&...>;
  if constexpr (InvocableWith<F, Tuple>(std::make_index_sequence<N>{})) {
    auto args = std::forward_as_tuple(std::forward<A>(aArgs)...);
    [&]<std::size_t... I>(std::index_sequence<I...>) { aBody(std::get<I>(args)...); }(
        std::make_index_sequence<N>{});
  } else if constexpr (N > 0) {
    CallLeading<N - 1>(aBody, std::forward<A>(aArgs)...);
  } else {
    static_assert(N > 0, "the slot body accepts no leading part of the signal's arguments");
  }
}
}  // namespace guarded_detail

// connect() whose slot body runs guarded with aContext as sender; aBody takes a leading part of
// the signal's arguments (as an ordinary slot may). The connection lives as long as aContext.
template <class Sender, class Signal, class Body>
QMetaObject::Connection ConnectGuarded(const Sender* aSender, Signal aSignal, const QObject* aContext,
                                       Body aBody, Qt::ConnectionType aType = Qt::AutoConnection) {
  return QObject::connect(
      aSender, aSignal, aContext,
      [aContext, aBody = std::move(aBody)](auto&&... aArgs) mutable {
        RunGuarded(aContext, [&] {
          guarded_detail::CallLeading<sizeof...(aArgs)>(aBody, std::forward<decltype(aArgs)>(aArgs)...);
        });
      },
      aType);
}
