// The objects a graphics device creates: buffers, textures, vertex declarations and
// shader programs. Each is reference counted: the creator holds one reference and gives
// it back with Release. Every live object also holds a reference on its device, so a
// device released while objects remain reports how many are left.
#pragma once

#include "platform/gfx/GfxTypes.h"

class GfxDevice;

class GfxUnknown
{
public:
    virtual uint32_t AddRef() = 0;
    // Returns the references left; the object is gone when it returns 0.
    virtual uint32_t Release() = 0;

protected:
    virtual ~GfxUnknown() = default;
};

// Releases an object if there is one and clears the pointer.
template <typename T>
inline void GfxSafeRelease(T*& object)
{
    if (object != nullptr)
    {
        object->Release();
        object = nullptr;
    }
}

class GfxVertexBuffer : public GfxUnknown
{
public:
    // Maps bytes [offset, offset + size) of the buffer; size 0 means to the end. A
    // range outside the buffer fails and yields a null pointer.
    virtual HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual uint32_t GetSize() const = 0;
    virtual uint32_t GetUsage() const = 0;
    virtual uint32_t GetFVF() const = 0;
    virtual GfxPool GetPool() const = 0;
};

class GfxIndexBuffer : public GfxUnknown
{
public:
    virtual HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual uint32_t GetSize() const = 0;
    virtual GfxFormat GetFormat() const = 0;
    virtual GfxPool GetPool() const = 0;
};

class GfxTexture : public GfxUnknown
{
public:
    virtual uint32_t GetLevelCount() const = 0;
    virtual HRESULT GetLevelDesc(uint32_t level, GfxSurfaceDesc* desc) const = 0;
    // Maps a whole mip level, top row first. For DXT formats a row is a row of 4x4 blocks.
    virtual HRESULT LockRect(uint32_t level, GfxLockedRect* locked, uint32_t flags) = 0;
    virtual HRESULT UnlockRect(uint32_t level) = 0;
    virtual GfxPool GetPool() const = 0;
};

class GfxVertexDeclaration : public GfxUnknown
{
public:
    // The elements without the closing end element.
    virtual const GfxVertexElement* GetElements(uint32_t* count) const = 0;
};

// Shader programs are GLSL text: the device puts its own prelude in front of the text
// (version line, inputs, the constant register files, the output helpers), so a program
// is only its main function and helpers. See GlDevice.h for the prelude's names.
class GfxVertexShader : public GfxUnknown
{
public:
    virtual const char* GetSource() const = 0;
};

class GfxPixelShader : public GfxUnknown
{
public:
    virtual const char* GetSource() const = 0;
};
