/*
 * Chooses the questions for a drill of one script and mode. PickDue() takes due cards from the
 * book first, fills the remaining room with new ones within the daily share, and reports the next
 * due day only when nothing was picked.
 */
#include "review/DueList.h"

#include <algorithm>

namespace sw {

DuePick PickDue(const CardBook& book, std::vector<int> pool, int script, int mode, std::int64_t nowMs, int n,
                int newPerDay)
{
    DuePick pick;
    // Sorting serves the binary search and the chart order of new cards; dropping duplicates keeps
    // a new entry from being picked twice.
    std::sort(pool.begin(), pool.end());
    pool.erase(std::unique(pool.begin(), pool.end()), pool.end());
    const auto inPool = [&](int entry) { return std::binary_search(pool.begin(), pool.end(), entry); };
    const int today = book.today(nowMs);
    for (const DueCard& d : book.due(nowMs)) {
        if (static_cast<int>(pick.entries.size()) >= n)
            break;
        if (d.key.script == script && d.key.mode == mode && inPool(d.key.entry))
            pick.entries.push_back(d.key.entry);
    }
    pick.due = static_cast<int>(pick.entries.size());

    // A card first asked today has had its one review, today.
    int newToday = 0;
    std::optional<int> next;
    for (const auto& [k, c] : book.cards()) {
        if (c.key.script != script || c.key.mode != mode)
            continue;
        newToday += c.reviews == 1 && c.lastDay == today;  // the day's share is the learner's, not the rows'
        if (inPool(c.key.entry) && c.reviews > 0 && c.dueDay() > today)
            next = std::min(next.value_or(c.dueDay()), c.dueDay());
    }
    // With a share of 20 and 6 cards started today, 14 are left.
    int left = std::max(0, newPerDay - newToday);
    bool unseen = false;
    for (int entry : pool) {
        const CardState* c = book.find({entry, script, mode});
        if (c && c->reviews > 0)
            continue;
        // Noted even when no room is left, as it decides the next day below.
        unseen = true;
        if (left > 0 && static_cast<int>(pick.entries.size()) < n) {
            pick.entries.push_back(entry);
            ++pick.fresh;
            --left;
        }
    }
    // New ones wait for tomorrow's share.
    if (unseen && newPerDay > 0)
        next = std::min(next.value_or(today + 1), today + 1);
    if (pick.entries.empty())
        pick.nextDueDay = next;
    return pick;
}

} // namespace sw
