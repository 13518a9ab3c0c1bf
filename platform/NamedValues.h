// A record's numbers by name. A number a record's reader keeps within
// limits, rather than refusing it, is written with its name, so a test of
// damaged records names the number instead of counting its place: a value
// added before it moves nothing the test says.
#pragma once

#include "platform/Stream.h"

#include <vector>

struct TNamedValue {
    const char* Name;
    Int64 At;   // where its tag is in the writer's stream
};

// Writes the number, noted with its name while a TNamedValueNotes lives on
// this thread.
void WriteNamedInteger(TWriter& writer, const char* name, Int64 value);

// The named numbers written on this thread while it lives.
class TNamedValueNotes {
public:
    TNamedValueNotes();
    ~TNamedValueNotes();
    TNamedValueNotes(const TNamedValueNotes&) = delete;
    TNamedValueNotes& operator=(const TNamedValueNotes&) = delete;

    std::vector<TNamedValue> Values;

private:
    TNamedValueNotes* outer_;
};
