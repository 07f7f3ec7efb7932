// The growable array of the device catalogue: it stores either pointer values or copies
// of fixed-size elements, starts at 16 elements and doubles. It never shrinks.
#pragma once

#include "platform/gfx/GfxTypes.h"

class GrowArray
{
public:
    // A pointer array stores sizeof(void*) bytes an element; elementSize is then ignored.
    GrowArray(int storesPointers, unsigned elementSize);
    // Frees the buffer only: what stored pointers point to belongs to the caller.
    ~GrowArray();
    GrowArray(const GrowArray&) = delete;
    GrowArray& operator=(const GrowArray&) = delete;

    // Appends the pointer item itself (pointer array) or a copy of the element at item.
    // E_FAIL for an element size of 0.
    HRESULT Add(const void* item);
    // The stored pointer, or the element's address in the buffer; index below Count().
    void* At(unsigned index) const;
    // A pointer array finds the same pointer; any other compares the element's bytes.
    bool Contains(const void* item) const;

    unsigned Count() const { return m_uCount; }
    unsigned Capacity() const { return m_uCapacity; }
    unsigned ElementSize() const { return m_uElementSize; }
    bool StoresPointers() const { return m_bStoresPointers != 0; }

private:
    int m_bStoresPointers;
    unsigned char* m_pData = nullptr;
    unsigned m_uElementSize;
    unsigned m_uCount = 0;
    unsigned m_uCapacity = 0;
};
