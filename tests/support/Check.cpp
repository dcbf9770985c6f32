/*
 * A minimal test runner: each TEST macro leaves a static Registrar that adds its name and function
 * to one shared list before main starts. main then runs the list in registration order, optionally
 * filtered by a substring, and prints one line per test. A single failure flag ties Fail,
 * CurrentFailed and main together: main clears it before each test, and any failed check sets it
 * without stopping the test.
 */
#include "Check.h"

#include <stdio.h>
#include <string.h>

#include "platform/CodePage.h"

namespace check {
namespace {

struct Test {
    const char* Name;
    TestFunction Function;
};

// The list is a function-local static so it exists when the first Registrar constructor runs,
// whatever order the translation units are initialized in.
std::vector<Test>& Tests() {
    static std::vector<Test> tests;
    return tests;
}

// Set by Fail, read by CurrentFailed, cleared by main before each test.
bool failed = false;

}  // namespace

Registrar::Registrar(const char* name, TestFunction function) {
    Tests().push_back({name, function});
}

void Fail(const char* file, int line, const std::string& what) {
    failed = true;
    // Only the part after the last '/' is printed; a path without '/' is printed whole.
    const char* base = strrchr(file, '/');
    printf("    %s:%d: %s\n", base ? base + 1 : file, line, what.c_str());
    fflush(stdout);
}

bool CurrentFailed() {
    return failed;
}

// A null pointer is shown as "(null)"; other texts are converted from Windows-1251 to UTF-8.
std::string Show(const char* text) {
    return text ? platform::Utf8FromCp1251(text) : "(null)";
}
std::string Show(const std::string& text) {
    return Show(text.c_str());
}
std::string Show(bool value) {
    return value ? "true" : "false";
}
std::string Show(long long value) {
    return std::to_string(value);
}
std::string Show(unsigned long long value) {
    return std::to_string(value);
}

std::string Show(const std::vector<uint8_t>& bytes) {
    // At most 32 bytes are listed: 40 bytes give "[40 bytes: 00 ... 1f ...]" with the first 32 in
    // hex. hex holds " %02x" plus its NUL.
    std::string out = "[" + std::to_string(bytes.size()) + " bytes:";
    char hex[4];
    for (size_t i = 0; i < bytes.size() && i < 32; ++i) {
        snprintf(hex, sizeof hex, " %02x", bytes[i]);
        out += hex;
    }
    return out + (bytes.size() > 32 ? " ...]" : "]");
}

std::string Show(const std::vector<uint32_t>& values) {
    std::string out = "[";
    // {1, 2} gives "[1, 2]"; an empty vector gives "[]".
    for (size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + std::to_string(values[i]);
    return out + "]";
}

bool SameText(const char* a, const char* b) {
    // Two null pointers match; a null against a non-null does not.
    if (!a || !b) return a == b;
    return strcmp(a, b) == 0;
}

}  // namespace check

// Runs every test, or those whose name contains the first argument.
int main(int argc, char** argv) {
    // A test runs when its name contains this argument, so "Zip" selects every test with "Zip" in
    // its name.
    const char* filter = argc > 1 ? argv[1] : nullptr;
    int passed = 0, failures = 0;
    for (const check::Test& test : check::Tests()) {
        if (filter && !strstr(test.Name, filter)) continue;
        check::failed = false;
        test.Function();
        printf("%s %s\n", check::failed ? "FAIL" : "ok  ", test.Name);
        fflush(stdout);
        (check::failed ? failures : passed)++;
    }
    printf("%d passed, %d failed\n", passed, failures);
    // The exit code is 1 when any selected test failed, else 0.
    return failures ? 1 : 0;
}
