#pragma once

// Sets of patient ids as singly linked lists of closed ranges of unsigned
// 64-bit numbers, for the patient selection by criteria and the patient
// lookups. A list is the pointer to its first node; null is the empty list.
// Lists that these functions make belong to the caller, who releases them
// with rl_free.

struct rl_node
{
    rl_node *next;
    unsigned int pos; // position in the order the ranges were given
    unsigned long long lo; // inclusive
    unsigned long long hi; // inclusive
};

// The range "*" stands for: every patient id.
constexpr unsigned long long RL_ALL_HI = 281474976710655ull;

// Reads range text ("5, 1-3, 10~12", "*") into a new list stored in *list;
// 0 on success, 1 on a syntax error (the ranges read so far stay stored).
int rl_fromstring(rl_node **list, const char *text);
// The list as text, released by the caller with free(): style 0 writes each
// range as "lo hi|", style 1 as "lo" or "lo-hi" joined by ", " ("*" when the
// first range is the whole range).
char *rl_tostring(const rl_node *list, int style);
// Number of values covered, merging by value first when merge is set; the
// whole range "*" counts 2^48.
unsigned long long rl_nvalues(rl_node *list, int merge);
// Sorts (by position when bypos is set, else by value) and joins overlapping
// and touching neighbours in place.
void rl_coalesce(rl_node *list, int bypos);
void rl_sortbyvalue(rl_node *list);
void rl_sortbypos(rl_node *list);
// New list of the values in both lists, merged by position or by value.
rl_node *rl_intersect(const rl_node *a, const rl_node *b, int bypos);
// New list of the values in either list, merged, sorted by position when
// bypos is set.
rl_node *rl_union(const rl_node *a, const rl_node *b, int bypos);
// -1, 0 or 1; both lists are merged by value in place first.
int rl_compare(rl_node *a, rl_node *b);
unsigned long long rl_max(const rl_node *list);
int rl_contains(const rl_node *list, unsigned long long value);
// A new first node before the list; returns it.
rl_node *rl_addtofront(rl_node *list, unsigned long long lo, unsigned long long hi);
// Releases every node; returns null.
rl_node *rl_free(rl_node *list);
