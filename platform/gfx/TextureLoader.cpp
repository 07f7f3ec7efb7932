// DDS images to textures: a direct copy of the levels, or a decode to 32-bit texels and
// an encode into the wanted format.
#include "platform/gfx/TextureLoader.h"

#include <cstring>
#include <vector>

#include "platform/gfx/DdsImage.h"
#include "platform/gfx/TextureCodec.h"

namespace
{

// Copies tightly packed rows into a level, whatever pitch the texture has.
HRESULT CopyLevel(GfxTexture* texture, uint32_t level, GfxFormat format, const uint8_t* bytes, size_t size)
{
    // The texture's own level size, not the image's, decides how many bytes are needed, so the
    // copy always fits the level being written.
    GfxSurfaceDesc desc;
    HRESULT hr = texture->GetLevelDesc(level, &desc);
    if (GfxFailed(hr))
        return hr;
    uint64_t levelBytes;
    uint32_t rowBytes;
    TextureCodec::LevelSize(format, desc.m_uWidth, desc.m_uHeight, &levelBytes, &rowBytes);
    // Surplus source bytes are ignored, but a short source is refused before the lock. The zero
    // test also guards the division further down.
    if (levelBytes > size || rowBytes == 0)
        return GFXERR_INVALIDDATA;
    GfxLockedRect locked;
    hr = texture->LockRect(level, &locked, 0);
    if (GfxFailed(hr))
        return hr;
    // A pitch below the row size, negative ones included, would make rows overlap or run
    // backwards. The level is locked by now, so it must be unlocked before leaving.
    if (locked.m_pBits == nullptr || locked.m_iPitch < static_cast<int32_t>(rowBytes))
    {
        texture->UnlockRect(level);
        return E_FAIL;
    }
    // The row count comes from the sizes rather than the height, because a block-compressed level
    // has fewer rows of bytes than lines of texels.
    uint64_t rows = levelBytes / rowBytes;
    for (uint64_t row = 0; row < rows; ++row)
        std::memcpy(static_cast<uint8_t*>(locked.m_pBits) + row * static_cast<uint64_t>(locked.m_iPitch),
                    bytes + row * rowBytes, rowBytes);
    return texture->UnlockRect(level);
}

}  // namespace

HRESULT TextureLoader::CreateFromDds(GfxDevice* device, const void* data, size_t size, GfxFormat format, GfxPool pool,
                                     GfxTexture** out)
{
    if (out == nullptr)
        return E_INVALIDARG;
    *out = nullptr;
    if (device == nullptr)
        return E_INVALIDARG;
    DdsImage image;
    HRESULT hr = image.Parse(data, size);
    if (GfxFailed(hr))
        return hr;

    // Asking for the format the image already has counts as no conversion, so a compressed image
    // can be requested in its own format and keeps its level count.
    bool convert = format != GFX_FMT_UNKNOWN && format != image.Format();
    if (convert && (TextureCodec::IsCompressed(format) || !TextureCodec::IsTextureFormat(format)))
        return GFXERR_NOTAVAILABLE;  // this loader encodes only uncompressed formats
    GfxFormat target = convert ? format : image.Format();
    // A 256 x 64 image with one level stays at one level when copied, but gets nine when
    // converted, down to 1 x 1.
    uint32_t levels = convert ? TextureCodec::FullChainLength(image.Width(), image.Height()) : image.LevelCount();

    GfxTexture* texture = nullptr;
    hr = device->CreateTexture(image.Width(), image.Height(), levels, 0, target, pool, &texture);
    // A success code without a texture still becomes a failure, so the code below can rely on the
    // pointer.
    if (GfxFailed(hr) || texture == nullptr)
        return GfxFailed(hr) ? hr : E_FAIL;

    if (!convert)
    {
        for (uint32_t level = 0; level < levels && GfxSucceeded(hr); ++level)
            hr = CopyLevel(texture, level, target, image.LevelData(level), image.LevelBytes(level));
    }
    else
    {
        // texels outlives each pass because a missing level is built from the one before it; the
        // levels must therefore run from the largest down.
        std::vector<uint32_t> texels, smaller;
        std::vector<uint8_t> encoded;
        for (uint32_t level = 0; level < levels && GfxSucceeded(hr); ++level)
        {
            uint32_t w = image.LevelWidth(level), h = image.LevelHeight(level);
            // Levels the image holds are decoded from their own data. With three of nine present,
            // levels 0 to 2 are decoded, 3 is made from 2, 4 from 3, and so on.
            if (level < image.LevelCount())
            {
                texels.resize(static_cast<size_t>(w) * h);
                if (!TextureCodec::DecodeToArgb(image.Format(), image.LevelData(level), image.LevelBytes(level), w, h,
                                                texels.data()))
                    hr = GFXERR_INVALIDDATA;
            }
            else
            {
                // The previous level, halved.
                smaller.resize(static_cast<size_t>(w) * h);
                TextureCodec::Downsample(texels.data(), image.LevelWidth(level - 1), image.LevelHeight(level - 1),
                                         smaller.data());
                // After the swap texels holds the new level, ready to be encoded now and halved in
                // the next pass.
                texels.swap(smaller);
            }
            // Leaves before a failed decode's texels can be encoded.
            if (GfxFailed(hr))
                break;
            uint64_t bytes;
            TextureCodec::LevelSize(target, w, h, &bytes, nullptr);
            encoded.resize(static_cast<size_t>(bytes));
            TextureCodec::EncodeFromArgb(target, texels.data(), w, h, encoded.data(), encoded.size());
            hr = CopyLevel(texture, level, target, encoded.data(), encoded.size());
        }
    }
    if (GfxFailed(hr))
    {
        // The texture was kept in a local until now, so a partly filled one is dropped here and
        // *out is still null.
        texture->Release();
        return hr;
    }
    *out = texture;
    return S_OK;
}
