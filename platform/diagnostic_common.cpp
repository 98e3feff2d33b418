#include <exception>
#include <utility>

#include "platform/platform.h"

namespace quendrix::platform {

namespace detail {
void SendDiagnostic(const std::string& text);  // per OS
}

namespace {
DiagnosticSink& Sink() {
  static DiagnosticSink sink;
  return sink;
}

// What the failure in flight says of itself.
std::string CurrentReason() {
  if (!std::current_exception()) return "no failure is being handled";
  try {
    throw;
  } catch (const std::exception& failure) {
    return failure.what();
  } catch (...) {
    return "a failure that gives no reason";
  }
}
}  // namespace

void SetDiagnosticSink(DiagnosticSink sink) {
  Sink() = std::move(sink);
}

void Diagnose(const std::string& text) {
  if (Sink()) {
    Sink()(text);
    return;
  }
  detail::SendDiagnostic(text);
}

void DiagnoseCurrentFailure(const char* doing) noexcept {
  // Reporting must not fail in its turn: without memory for the text, or
  // with a sink that throws, the reason is lost and nothing else is.
  try {
    Diagnose(std::string(doing) + ": " + CurrentReason());
  } catch (...) {
  }
}

}  // namespace quendrix::platform
