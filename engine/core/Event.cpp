/*
 * Puts the two handler failures an event raise survives, a throw and a destroyed object, into the
 * error log.
 */
#include "engine/core/Event.h"

#include <string>

namespace engine {

namespace detail {
void LogHandlerException(const char* what) { Log::Error(std::string("an event handler failed: ") + what); }
void LogDeadHandler() { Log::Error("an event handler's object was destroyed without unsubscribing; skipped"); }
}  // namespace detail

}  // namespace engine
