#pragma once
// The string-keyed table by which the device manager and every back-end find a property's handler or a
// listener: a hash table of buckets whose chains hold (key, value) nodes, newest first, so that the newest
// entry of a key is the one found. It starts with 32 buckets and doubles once the entries reach three
// quarters of them.
//
// The table owns its buckets and nodes, not the keys or the values: a key is the caller's pointer and must
// stay valid while its entry exists (property names are literals; listener names live in their records).
// Not locked: the owner's thread only.

#include <cstdint>
#include <memory>

class PropertyTable {
public:
    static constexpr int32_t initialBuckets = 32;

    PropertyTable();
    ~PropertyTable();
    PropertyTable(const PropertyTable&) = delete;
    PropertyTable& operator=(const PropertyTable&) = delete;

    // The bucket of a key: each character taken as a signed byte and shifted left by 0, 1, 2, 3, 0, 1, ...
    // places, all of them combined with exclusive or, masked to the bucket count.
    static int32_t hashName(const char* key, int32_t mask);

    // Adds an entry at the front of the key's bucket, without looking for an entry of the same key.
    void insert(const char* key, void* value);
    // The value of the newest entry of the key, or null.
    void* find(const char* key) const;
    // The value of the newest entry of the key, or null when there is none; the entry is gone.
    void* remove(const char* key);
    // Replaces the value of the key's newest entry; false when the key has none.
    bool replace(const char* key, void* value);

    int32_t count() const { return count_; }
    int32_t bucketCount() const { return mask_ + 1; }

    // Walks every entry: first() and then next() until they give false; key and value of each entry.
    // Changing the table ends a walk.
    bool first(const char** key, void** value);
    bool next(const char** key, void** value);

private:
    struct Node {
        Node* next;
        const char* key;
        void* value;
    };

    static bool sameKey(const char* a, const char* b);
    Node* findNode(const char* key) const;
    void grow();
    bool settle(const char** key, void** value);

    std::unique_ptr<Node*[]> buckets_;
    int32_t count_ = 0;
    int32_t mask_ = initialBuckets - 1;
    int32_t iterationIndex_ = 0;
    Node* iterationNode_ = nullptr;
};
