/*
 * Implements a chained hash table whose lookups, replacements and removals all act on the first
 * matching node of a bucket. Insertion puts nodes at the front and may trigger growth, which
 * relinks the same nodes into a larger array. The walk's position is stored in the table itself,
 * so one walk runs at a time, and inserting or removing an entry resets it.
 */
#include "ab/src/PropertyTable.h"

#include <cstring>

PropertyTable::PropertyTable() : buckets_(new Node*[initialBuckets]()) {}

PropertyTable::~PropertyTable() {
    for (int32_t b = 0; b <= mask_; ++b) {
        Node* node = buckets_[b];
        while (node) {
            Node* following = node->next;
            delete node;
            node = following;
        }
    }
}

int32_t PropertyTable::hashName(const char* key, int32_t mask) {
    int32_t h = 0;
    int shift = 0;
    for (const char* c = key; *c; ++c) {
        // Multiplying instead of shifting keeps negative characters well defined. For "ab", 97 x 1
        // xor 98 x 2 is 165, and mask 31 gives bucket 5.
        h ^= static_cast<int32_t>(static_cast<int8_t>(*c)) * (1 << shift);
        shift = (shift + 1) & 3;
    }
    // The mask is one less than a power of two, so even a negative hash gives an index within the
    // buckets.
    return h & mask;
}

bool PropertyTable::sameKey(const char* a, const char* b) {
    return a == b || (a && b && std::strcmp(a, b) == 0);
}

void PropertyTable::insert(const char* key, void* value) {
    Node*& bucket = buckets_[hashName(key, mask_)];
    bucket = new Node{bucket, key, value};
    ++count_;
    iterationNode_ = nullptr;
    const int32_t buckets = mask_ + 1;
    // 32 buckets grow on the 24th entry, to 64.
    if (count_ >= buckets * 75 / 100) grow();
}

// Twice the buckets. Each chain keeps its order, so that the newest entry of a key stays the one found even
// when a key has several.
void PropertyTable::grow() {
    const int32_t oldBuckets = mask_ + 1;
    const int32_t newMask = oldBuckets * 2 - 1;
    std::unique_ptr<Node*[]> grown(new Node*[static_cast<size_t>(newMask) + 1]());
    // Each tail is the address of the link where that bucket's next node goes, so appending keeps
    // chain order without walking the new chains.
    std::unique_ptr<Node**[]> tails(new Node**[static_cast<size_t>(newMask) + 1]);
    for (int32_t b = 0; b <= newMask; ++b)
        tails[b] = &grown[b];
    for (int32_t b = 0; b < oldBuckets; ++b) {
        Node* node = buckets_[b];
        while (node) {
            // Saved before node->next is cleared, or the rest of the old chain would be lost.
            Node* following = node->next;
            const int32_t target = hashName(node->key, newMask);
            node->next = nullptr;
            *tails[target] = node;
            tails[target] = &node->next;
            node = following;
        }
    }
    // Frees just the old pointer array; its nodes already hang from the new one.
    buckets_ = std::move(grown);
    mask_ = newMask;
}

PropertyTable::Node* PropertyTable::findNode(const char* key) const {
    if (!key) return nullptr;
    for (Node* node = buckets_[hashName(key, mask_)]; node; node = node->next)
        if (sameKey(node->key, key)) return node;
    return nullptr;
}

void* PropertyTable::find(const char* key) const {
    const Node* node = findNode(key);
    return node ? node->value : nullptr;
}

bool PropertyTable::replace(const char* key, void* value) {
    Node* node = findNode(key);
    if (!node) return false;
    node->value = value;
    return true;
}

void* PropertyTable::remove(const char* key) {
    if (!key) return nullptr;
    // Walking the links rather than the nodes lets the head of a bucket be unlinked the same way
    // as a later node.
    for (Node** link = &buckets_[hashName(key, mask_)]; *link; link = &(*link)->next) {
        Node* node = *link;
        if (!sameKey(node->key, key)) continue;
        *link = node->next;
        void* value = node->value;
        delete node;
        --count_;
        iterationNode_ = nullptr;
        return value;
    }
    return nullptr;
}

bool PropertyTable::first(const char** key, void** value) {
    iterationIndex_ = 0;
    iterationNode_ = buckets_[0];
    return settle(key, value);
}

bool PropertyTable::next(const char** key, void** value) {
    // Null after the last entry or after a change to the table, so the walk stays ended until
    // first() is called again.
    if (!iterationNode_) return false;
    iterationNode_ = iterationNode_->next;
    return settle(key, value);
}

// From the current place, the first node there is: the node itself, or the first of a later bucket.
bool PropertyTable::settle(const char** key, void** value) {
    while (!iterationNode_) {
        if (++iterationIndex_ > mask_) return false;
        iterationNode_ = buckets_[iterationIndex_];
    }
    *key = iterationNode_->key;
    *value = iterationNode_->value;
    return true;
}
