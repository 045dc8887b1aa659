#pragma once
// A window holding work that closing it would lose (an entry form with lines) says what to ask
// first; the program's exit asks it of every docked window before its own question.
#include <QString>

namespace formkit {

class UnsavedWork {
public:
    virtual ~UnsavedWork() = default;
    // The question to ask before the work is lost; empty when there is nothing to lose.
    virtual QString unsavedQuestion() const = 0;
};

} // namespace formkit
