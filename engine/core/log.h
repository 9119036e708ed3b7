#pragma once
// Developer log: error, warning and info lines on stderr, plain lines on stdout, with a capture
// sink for tests.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// `Plain` lines go to standard output as written, without a level prefix.
enum class LogLevel { Info, Warning, Error, Plain };

/// One line as it reached the log.
struct LogLine {
    LogLevel level;
    std::string text;
};

void log_error(std::string_view text);
void log_warning(std::string_view text);
void log_info(std::string_view text);
/// A line printed on standard output exactly as given (data reports meant for whoever runs
/// the game, not error records).
void log_plain(std::string_view text);

/// Replaces the sink for the lifetime of the object (tests); lines still reach their stream only
/// when `echo` is set. Captures nest; the innermost gets the lines. Thread-safe.
class LogCapture {
  public:
    explicit LogCapture(bool echo = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const;
    /// True when some line of the level contains `needle`.
    bool contains(LogLevel level, std::string_view needle) const;
    bool contains(std::string_view needle) const;
    size_t count(LogLevel level) const;
    void clear();

  private:
    friend void log_write(LogLevel, std::string_view);
    LogCapture* previous_ = nullptr;
    bool echo_ = false;
    std::vector<LogLine> lines_;
};

void log_write(LogLevel level, std::string_view text);

}  // namespace engine
