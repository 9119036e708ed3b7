/*
 * Passes each log line through log_write(), which stores it in the innermost LogCapture, if there
 * is one, and prints it unless that capture turns echo off. Captures form a chain: the constructor
 * saves the current g_capture in previous_ and the destructor puts it back. One mutex guards both
 * g_capture and the stored lines.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <mutex>

namespace engine {

namespace {
// Created on first use, so code that logs while globals are still being initialised finds a ready
// mutex.
std::mutex& log_mutex() {
    static std::mutex m;
    return m;
}
LogCapture* g_capture = nullptr;

const char* level_prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Error:
            return "ERROR: ";
        case LogLevel::Warning:
            return "WARNING: ";
        case LogLevel::Info:
        case LogLevel::Plain:
            return "";
    }
    return "";
}
}  // namespace

void log_write(LogLevel level, std::string_view text) {
    std::lock_guard lock(log_mutex());
    bool echo = true;
    if (g_capture) {
        g_capture->lines_.push_back({level, std::string(text)});
        echo = g_capture->echo_;
    }
    if (echo) {
        std::FILE* stream = level == LogLevel::Plain ? stdout : stderr;
        // A string_view need not end in a zero byte, so the precision gives the length.
        std::fprintf(stream, "%s%.*s\n", level_prefix(level), int(text.size()), text.data());
        if (level == LogLevel::Plain) std::fflush(stdout);
    }
}

void log_error(std::string_view text) {
    log_write(LogLevel::Error, text);
}
void log_warning(std::string_view text) {
    log_write(LogLevel::Warning, text);
}
void log_info(std::string_view text) {
    log_write(LogLevel::Info, text);
}
void log_plain(std::string_view text) {
    log_write(LogLevel::Plain, text);
}

LogCapture::LogCapture(bool echo) : echo_(echo) {
    std::lock_guard lock(log_mutex());
    previous_ = g_capture;
    g_capture = this;
}

// Puts back what was current at construction, so nested captures must be destroyed in reverse
// order.
LogCapture::~LogCapture() {
    std::lock_guard lock(log_mutex());
    g_capture = previous_;
}

// Returns a copy, so the caller can walk it while other threads log.
std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(log_mutex());
    return lines_;
}

bool LogCapture::contains(LogLevel level, std::string_view needle) const {
    std::lock_guard lock(log_mutex());
    for (const auto& l : lines_)
        if (l.level == level && l.text.find(needle) != std::string::npos) return true;
    return false;
}

bool LogCapture::contains(std::string_view needle) const {
    std::lock_guard lock(log_mutex());
    for (const auto& l : lines_)
        if (l.text.find(needle) != std::string::npos) return true;
    return false;
}

size_t LogCapture::count(LogLevel level) const {
    std::lock_guard lock(log_mutex());
    size_t n = 0;
    for (const auto& l : lines_) n += l.level == level;
    return n;
}

void LogCapture::clear() {
    std::lock_guard lock(log_mutex());
    lines_.clear();
}

}  // namespace engine
