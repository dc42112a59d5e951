// A run-time error of the forms runtime. Event procedures never catch it: the
// runtime does, where it dispatches the event, reports it and ends the program.
#pragma once

#include <stdexcept>
#include <string>

namespace forms {

class RuntimeError : public std::runtime_error {
public:
    RuntimeError(int number, const std::string& message)
        : std::runtime_error(message), m_number(number) {}

    int number() const { return m_number; }

    static RuntimeError overflow() { return {6, "Overflow"}; }
    static RuntimeError invalid_property_value() { return {380, "Invalid property value"}; }

private:
    int m_number;
};

}  // namespace forms
