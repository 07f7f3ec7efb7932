// The catalogue's growable array.
#include "app/framework/GrowArray.h"

#include "platform/crt/Assert.h"

#include <cstring>

// Keeps elements back to back in one byte buffer, either as pointer values or as byte copies. Add
// enlarges the buffer when it is full, while At and Contains read the slots by the same mode flag
// that Add wrote them with.
GrowArray::GrowArray(int storesPointers, unsigned elementSize)
    : m_bStoresPointers(storesPointers == 1 ? 1 : 0),
      m_uElementSize(storesPointers == 1 ? static_cast<unsigned>(sizeof(void*)) : elementSize)
{
}

GrowArray::~GrowArray()
{
    delete[] m_pData;
}

HRESULT GrowArray::Add(const void* item)
{
    if (m_uElementSize == 0)
    {
        return E_FAIL;
    }
    if (m_pData == nullptr || m_uCount + 1 > m_uCapacity)
    {
        unsigned capacity = m_uCapacity == 0 ? 16u : m_uCapacity * 2u;
        // An exhausted heap throws std::bad_alloc, as everywhere in the program.
        unsigned char* data = new unsigned char[static_cast<size_t>(capacity) * m_uElementSize];
        if (m_pData != nullptr)
        {
            // Elements move as raw bytes and no constructors run, so only trivially copyable types
            // may be stored.
            std::memcpy(data, m_pData, static_cast<size_t>(m_uCount) * m_uElementSize);
        }
        delete[] m_pData;
        m_pData = data;
        m_uCapacity = capacity;
    }
    unsigned char* slot = m_pData + static_cast<size_t>(m_uCount) * m_uElementSize;
    if (m_bStoresPointers == 1)
    {
        // Copies the pointer value itself, hence the address of item; a null pointer is a valid
        // element.
        std::memcpy(slot, &item, sizeof(void*));
    }
    else
    {
        std::memcpy(slot, item, m_uElementSize);
    }
    ++m_uCount;
    return S_OK;
}

void* GrowArray::At(unsigned index) const
{
    DRAVIK_ASSERT(index < m_uCount);
    if (index >= m_uCount)
    {
        return nullptr;
    }
    unsigned char* slot = m_pData + static_cast<size_t>(index) * m_uElementSize;
    if (m_bStoresPointers == 1)
    {
        void* stored = nullptr;
        std::memcpy(&stored, slot, sizeof(void*));
        return stored;
    }
    // This address lies inside the buffer, so an Add that grows the array makes it invalid.
    return slot;
}

bool GrowArray::Contains(const void* item) const
{
    for (unsigned i = 0; i < m_uCount; ++i)
    {
        // Byte comparison includes padding, so equal-looking structures may differ.
        if (m_bStoresPointers == 1)
        {
            if (At(i) == item)
            {
                return true;
            }
        }
        else if (std::memcmp(m_pData + static_cast<size_t>(i) * m_uElementSize, item, m_uElementSize) == 0)
        {
            return true;
        }
    }
    return false;
}
