// A stable merge sort that works in short steps, so that a sort of a million rows can run on
// the UI thread between events, report how far it got and be abandoned at any step. Runs of
// RunLength items are sorted whole (std::stable_sort, cache-friendly); the runs are then merged
// pairwise, pass after pass, each merge resumable after any StepItems outputs.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <utility>
#include <vector>

template <class T, class Less>
class TSteppedSort
{
public:
    static constexpr size_t RunLength = 16384;
    static constexpr size_t StepItems = 65536;

    TSteppedSort(std::vector<T> items, Less less) : Items(std::move(items)), IsLess(std::move(less))
    {
        const size_t runs = (Items.size() + RunLength - 1) / RunLength;
        Passes = runs > 1 ? size_t(std::bit_width(runs - 1)) : 0;
    }

    // Does one step of the work; true once the items are sorted.
    bool Step()
    {
        if (Done())
            return true;
        if (SortedRuns * RunLength < Items.size()) {
            const auto first = Items.begin() + ptrdiff_t(SortedRuns * RunLength);
            const auto last = Items.begin() + ptrdiff_t(std::min(Items.size(), (SortedRuns + 1) * RunLength));
            std::stable_sort(first, last, IsLess);
            ++SortedRuns;
            return Done();
        }
        MergeSome();
        return Done();
    }

    bool Done() const { return SortedRuns * RunLength >= Items.size() && PassesDone == Passes; }

    // The share of the work done, from 0 to 1: a run's sort weighs about as much as
    // log2(RunLength) merge passes over it.
    double Progress() const
    {
        if (Items.empty())
            return 1;
        const double runWeight = double(std::bit_width(RunLength) - 1);
        const double total = double(Items.size()) * (runWeight + double(Passes));
        const double sorted = double(std::min(Items.size(), SortedRuns * RunLength)) * runWeight;
        const double merged = double(PassesDone * Items.size() + Output);
        return (sorted + merged) / total;
    }

    std::vector<T>& Result() { return Items; }

private:
    // Merges up to StepItems items of the current pass from Items into Buffer; at the end of a
    // pass the two swap.
    void MergeSome()
    {
        if (Buffer.size() != Items.size())
            Buffer.resize(Items.size());
        const size_t width = RunLength << PassesDone;
        const size_t n = Items.size();
        for (size_t budget = StepItems; budget > 0 && Output < n;) {
            const size_t start = Output - Output % (2 * width);
            const size_t middle = std::min(n, start + width);
            const size_t end = std::min(n, start + 2 * width);
            if (!Merging) {
                Left = start;
                Right = middle;
                Merging = true;
            }
            while (budget > 0 && Output < end) {
                if (Right < end && (Left == middle || IsLess(Items[Right], Items[Left])))
                    Buffer[Output++] = std::move(Items[Right++]);
                else
                    Buffer[Output++] = std::move(Items[Left++]);
                --budget;
            }
            if (Output == end)
                Merging = false;
        }
        if (Output == n) {
            Items.swap(Buffer);
            Output = 0;
            ++PassesDone;
        }
    }

    std::vector<T> Items;
    std::vector<T> Buffer;
    Less IsLess;
    size_t SortedRuns = 0;
    size_t Passes = 0;
    size_t PassesDone = 0;
    // Within the current pass: items written to Buffer, and the reading positions of the two
    // runs being merged while Merging.
    size_t Output = 0;
    bool Merging = false;
    size_t Left = 0;
    size_t Right = 0;
};
