#include "platform/NamedValues.h"

namespace {

thread_local TNamedValueNotes* Notes = nullptr;

} // namespace

void WriteNamedInteger(TWriter& writer, const char* name, Int64 value)
{
    if (Notes) {
        // Out of the writer's buffer, so the stream's position is the number's.
        writer.FlushBuffer();
        Notes->Values.push_back({name, writer.Stream().Position()});
    }
    writer.WriteInteger(value);
}

TNamedValueNotes::TNamedValueNotes() : outer_(Notes)
{
    Notes = this;
}

TNamedValueNotes::~TNamedValueNotes()
{
    Notes = outer_;
}
