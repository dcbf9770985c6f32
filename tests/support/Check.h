// A small test harness that runs the same way natively and under Wine.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace check {

// A test body takes nothing and returns nothing; it reports through Fail.
typedef void (*TestFunction)();

// Constructing one adds the name and function to the list main runs. TEST defines one at namespace
// scope per test, so registration happens during static initialization, before main.
struct Registrar {
    Registrar(const char* name, TestFunction function);
};

// Marks the running test failed and prints the file's base name, the line and the text. It does
// not return from the test; only REQUIRE does that.
void Fail(const char* file, int line, const std::string& what);
// True once any check in the running test has failed, so a test can skip later steps that depend
// on earlier ones.
bool CurrentFailed();

// Values in failure reports; texts are Windows-1251 and shown as UTF-8.
std::string Show(const char* text);
std::string Show(const std::string& text);
std::string Show(bool value);
std::string Show(long long value);
std::string Show(unsigned long long value);
// These forward the built-in integer types to the long long overloads. Without them a call such as
// Show(3) would be ambiguous, since int converts equally well to bool, long long and unsigned long
// long.
inline std::string Show(int value) {
    return Show(static_cast<long long>(value));
}
inline std::string Show(long value) {
    return Show(static_cast<long long>(value));
}
inline std::string Show(unsigned value) {
    return Show(static_cast<unsigned long long>(value));
}
inline std::string Show(unsigned long value) {
    return Show(static_cast<unsigned long long>(value));
}
// Used by CHECK_EQ on byte vectors; long vectors are cut to their first 32 bytes in the report.
std::string Show(const std::vector<uint8_t>& bytes);
std::string Show(const std::vector<uint32_t>& values);

// Backs CHECK_TEXT: compares by content, with null handled explicitly rather than passed to
// strcmp.
bool SameText(const char* a, const char* b);

}  // namespace check

// The function is declared first so the registrar can take its address. The macro then ends with
// the function's head, so the braces after TEST(name) become its body.
#define TEST(name)                                         \
    static void name();                                    \
    static check::Registrar name##_registrar(#name, name); \
    static void name()

// The do/while(0) wrapper makes the macro one statement, so it nests safely in an unbraced
// if/else. The failure text is the condition as written.
#define CHECK(condition)                                               \
    do {                                                               \
        if (!(condition)) check::Fail(__FILE__, __LINE__, #condition); \
    } while (0)

// Each side is bound once to a const reference, so expressions with side effects are evaluated
// only once. Both types need == and a Show overload. A failure prints, for example, "count == 0u:
// got 3, expected 0".
#define CHECK_EQ(actual, expected)                                                              \
    do {                                                                                        \
        const auto& actual_ = (actual);                                                         \
        const auto& expected_ = (expected);                                                     \
        if (!(actual_ == expected_))                                                            \
            check::Fail(__FILE__, __LINE__,                                                     \
                        std::string(#actual " == " #expected ": got ") + check::Show(actual_) + \
                            ", expected " + check::Show(expected_));                            \
    } while (0)

// C texts compared by content (either may be null).
#define CHECK_TEXT(actual, expected)                                             \
    do {                                                                         \
        const char* actual_ = (actual);                                          \
        const char* expected_ = (expected);                                      \
        if (!check::SameText(actual_, expected_))                                \
            check::Fail(__FILE__, __LINE__,                                      \
                        std::string(#actual ": got \"") + check::Show(actual_) + \
                            "\", expected \"" + check::Show(expected_) + "\"");  \
    } while (0)

// Stops the test when the condition fails; later checks would only cascade.
#define REQUIRE(condition)                                            \
    do {                                                              \
        if (!(condition)) {                                           \
            check::Fail(__FILE__, __LINE__, "required: " #condition); \
            return;                                                   \
        }                                                             \
    } while (0)
