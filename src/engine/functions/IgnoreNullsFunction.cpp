// IGNORE NULLS of Oracle's value window functions as the window function ora_nth_nonnull(value,
// n): the n-th value of the frame that is not Null, counted from the frame's first row, or for a
// negative n from its last; Null when there are fewer. FIRST_VALUE, LAST_VALUE, NTH_VALUE, LAG and
// LEAD with IGNORE NULLS are written as calls of it over their frames.
#include "engine/functions/AggregateState.h"
#include "engine/functions/FunctionSupport.h"

#include <deque>

namespace {

// The frame's values in row order, Nulls as null pointers so that rows leave the frame in turn.
struct TFrame
{
    std::deque<sqlite3_value*> Values;
    qint64 Position = 1;
};

void Step(sqlite3_context* context, int, sqlite3_value** arguments)
{
    TFrame* frame = AggregateState<TFrame>(context, true);
    if (!frame) {
        sqlite3_result_error_nomem(context);
        return;
    }
    frame->Values.push_back(sqlite3_value_type(arguments[0]) == SQLITE_NULL ? nullptr : sqlite3_value_dup(arguments[0]));
    frame->Position = sqlite3_value_int64(arguments[1]);
}

void Inverse(sqlite3_context* context, int, sqlite3_value**)
{
    TFrame* frame = AggregateState<TFrame>(context, false);
    if (!frame || frame->Values.empty())
        return;
    sqlite3_value_free(frame->Values.front());
    frame->Values.pop_front();
}

void Result(sqlite3_context* context, const TFrame* frame)
{
    if (!frame || frame->Position == 0) {
        sqlite3_result_null(context);
        return;
    }
    qint64 left = frame->Position > 0 ? frame->Position : -frame->Position;
    const auto pick = [&](auto begin, auto end) {
        for (auto it = begin; it != end; ++it)
            if (*it && --left == 0) {
                sqlite3_result_value(context, *it);
                return true;
            }
        return false;
    };
    const bool found = frame->Position > 0 ? pick(frame->Values.begin(), frame->Values.end())
                                           : pick(frame->Values.rbegin(), frame->Values.rend());
    if (!found)
        sqlite3_result_null(context);
}

void Value(sqlite3_context* context)
{
    Result(context, AggregateState<TFrame>(context, false));
}

void Final(sqlite3_context* context)
{
    auto** slot = static_cast<TFrame**>(sqlite3_aggregate_context(context, 0));
    if (!slot || !*slot) {
        sqlite3_result_null(context);
        return;
    }
    Result(context, *slot);
    for (sqlite3_value* value : (*slot)->Values)
        sqlite3_value_free(value);
    delete *slot;
    *slot = nullptr;
}

} // namespace

void RegisterIgnoreNullsFunction(sqlite3* db)
{
    sqlite3_create_window_function(db, "ora_nth_nonnull", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, Step, Final, Value, Inverse, nullptr);
}
