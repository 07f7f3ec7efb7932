// A DDS image held in memory: the header read and checked, and where each mip level's
// bytes lie. The image does not copy the bytes; they must outlive it. A damaged or cut
// short image fails Parse with GFXERR_INVALIDDATA (or GFXERR_NOTAVAILABLE for a kind of
// image this game has no use for: cube maps, volumes, the extended header) and is never
// read past its end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gfx/GfxTypes.h"

class DdsImage
{
public:
    static constexpr uint32_t MAX_LEVELS = 16;
    static constexpr uint32_t MAX_SIDE = 16384;
    static constexpr size_t HEADER_BYTES = 128;  // "DDS " and the 124-byte description

    HRESULT Parse(const void* data, size_t size);

    GfxFormat Format() const { return m_Format; }
    uint32_t Width() const { return m_uWidth; }
    uint32_t Height() const { return m_uHeight; }
    uint32_t LevelCount() const { return m_uLevels; }
    uint32_t LevelWidth(uint32_t level) const;
    uint32_t LevelHeight(uint32_t level) const;
    const uint8_t* LevelData(uint32_t level) const;
    size_t LevelBytes(uint32_t level) const;

private:
    const uint8_t* m_pData = nullptr;
    GfxFormat m_Format = GFX_FMT_UNKNOWN;
    uint32_t m_uWidth = 0;
    uint32_t m_uHeight = 0;
    uint32_t m_uLevels = 0;
    size_t m_uOffset[MAX_LEVELS] = {};
    size_t m_uBytes[MAX_LEVELS] = {};
};
