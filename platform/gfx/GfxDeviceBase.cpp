// Reference counting, system-memory objects, state bookkeeping and argument checks
// shared by the OpenGL device and the recording device.
#include "platform/gfx/GfxDeviceBase.h"

#include <cstring>
#include <new>
#include <string>

#include "platform/gfx/TextureCodec.h"

namespace
{

// No buffer the game makes comes near this; a larger request is refused rather than
// trusted to the allocator.
constexpr uint32_t MAX_BUFFER_BYTES = 64u << 20;

// Bookkeeping every object of a device has: its references, the device's hold on it
// while it is bound, and its pool.
class ChildCore
{
public:
    // Creating an object adds a reference to the device and one to the live count of its pool;
    // ChildReleased takes both back. The pointer self is the object as its users know it, kept for
    // telling the device when it is destroyed.
    ChildCore(GfxDeviceBase* device, GfxPool pool, GfxUnknown* self) : m_Pool(pool), m_pDevice(device), m_pSelf(self)
    {
        device->ChildCreated(pool);
    }
    // Destroy deletes the object through a ChildCore pointer, so the destructor has to be virtual
    // for the buffers and levels of the derived class to be freed.
    virtual ~ChildCore() = default;

    uint32_t AddRefCore() { return ++m_uRefs; }

    // Drops one of the caller's references. When the last goes, the object is destroyed only if
    // the device has it bound nowhere. A texture set on two stages and then released has 0
    // references and 2 bindings, and lives until both stages let go of it.
    uint32_t ReleaseCore()
    {
        if (m_uRefs == 0)
            return 0;  // released once too often: ignored rather than freed twice
        if (--m_uRefs > 0)
            return m_uRefs;
        // Copied to locals because Destroy deletes this object, and its members cannot be read
        // afterwards.
        GfxDeviceBase* device = m_pDevice;
        GfxPool pool = m_Pool;
        if (m_uBindRefs == 0)
            Destroy();
        // May free the device, which first lets go of everything still bound.
        device->ChildReleased(pool);
        return 0;
    }

    // Bindings are counted apart from the caller's references. They do not keep the device alive,
    // so a device and the texture bound to it do not hold each other forever.
    void BindRef() { ++m_uBindRefs; }

    // The other way an object can end: its last binding goes after its owner has already released
    // it. While the owner still has a reference, unbinding destroys nothing.
    void BindUnref()
    {
        if (m_uBindRefs > 0 && --m_uBindRefs == 0 && m_uRefs == 0)
            Destroy();
    }

    GfxDeviceBase* Device() const { return m_pDevice; }

protected:
    GfxPool m_Pool;

private:
    void Destroy();

    GfxDeviceBase* m_pDevice;
    GfxUnknown* m_pSelf;
    // The first reference belongs to whoever called the creation method.
    uint32_t m_uRefs = 1;
    uint32_t m_uBindRefs = 0;
};

// Reached only when both counts are 0. The device is told while the object still exists, so it can
// let go of whatever it keeps for that pointer before the address can be used again.
void ChildCore::Destroy()
{
    m_pDevice->ChildDestroyed(m_pSelf);
    delete this;
}

// Joins an interface to the shared bookkeeping, so that buffers, textures, declarations and
// shaders all count references by the same rules.
template <typename Interface>
class Child : public Interface, public ChildCore
{
public:
    Child(GfxDeviceBase* device, GfxPool pool) : ChildCore(device, pool, this) {}
    uint32_t AddRef() override { return AddRefCore(); }
    uint32_t Release() override { return ReleaseCore(); }
};

// Gives a pointer into the bytes for a range of them. A size of 0 means everything from offset to
// the end, and a refused range leaves *data null.
HRESULT LockRange(std::vector<uint8_t>& bytes, uint32_t offset, uint32_t size, void** data)
{
    if (data == nullptr)
        return GFXERR_INVALIDCALL;
    *data = nullptr;
    // The sum is made in 64 bits: offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits
    // and pass as a small range.
    uint64_t end = size == 0 ? bytes.size() : static_cast<uint64_t>(offset) + size;
    // The offset needs its own test because end ignores it when size is 0. With 100 bytes, offset
    // 120 and size 0, end is 100 and only the first condition refuses the call.
    if (offset > bytes.size() || end > bytes.size())
        return GFXERR_INVALIDCALL;
    *data = bytes.data() + offset;
    return S_OK;
}

class MemoryVertexBuffer final : public Child<GfxVertexBuffer>
{
public:
    MemoryVertexBuffer(GfxDeviceBase* device, uint32_t length, uint32_t usage, uint32_t fvf, GfxPool pool)
        : Child(device, pool), m_vBytes(length), m_uUsage(usage), m_uFVF(fvf)
    {
    }
    // The pointer leads straight into the buffer's own bytes, so writes take effect at once
    // without a copy back. The lock flags are ignored and nothing records that a lock is open.
    HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t) override
    {
        return LockRange(m_vBytes, offset, size, data);
    }
    HRESULT Unlock() override
    {
        // Each unlock counts as a change, whether or not anything was written. Code that keeps a
        // copy of the bytes can compare versions to see that its copy is out of date.
        ++m_uVersion;
        return S_OK;
    }
    uint32_t GetSize() const override { return static_cast<uint32_t>(m_vBytes.size()); }
    uint32_t GetUsage() const override { return m_uUsage; }
    uint32_t GetFVF() const override { return m_uFVF; }
    GfxPool GetPool() const override { return m_Pool; }

    std::vector<uint8_t> m_vBytes;
    uint32_t m_uUsage;
    uint32_t m_uFVF;
    // Starts at 1 because BufferVersion answers 0 for a buffer it does not know.
    uint64_t m_uVersion = 1;
};

class MemoryIndexBuffer final : public Child<GfxIndexBuffer>
{
public:
    MemoryIndexBuffer(GfxDeviceBase* device, uint32_t length, GfxFormat format, GfxPool pool)
        : Child(device, pool), m_vBytes(length), m_Format(format)
    {
    }
    HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t) override
    {
        return LockRange(m_vBytes, offset, size, data);
    }
    HRESULT Unlock() override
    {
        // The same rule as for vertex buffers: the version moves at unlock, not while the bytes
        // are being written.
        ++m_uVersion;
        return S_OK;
    }
    uint32_t GetSize() const override { return static_cast<uint32_t>(m_vBytes.size()); }
    GfxFormat GetFormat() const override { return m_Format; }
    GfxPool GetPool() const override { return m_Pool; }

    std::vector<uint8_t> m_vBytes;
    GfxFormat m_Format;
    uint64_t m_uVersion = 1;
};

class MemoryTexture final : public Child<GfxTexture>
{
public:
    // One mip level with its own storage. The pitch comes from TextureCodec::LevelSize and is what
    // LockRect hands out as the distance between rows.
    struct Level
    {
        uint32_t m_uWidth, m_uHeight, m_uPitch;
        std::vector<uint8_t> m_vBytes;
    };

    MemoryTexture(GfxDeviceBase* device, uint32_t usage, GfxFormat format, GfxPool pool)
        : Child(device, pool), m_uUsage(usage), m_Format(format)
    {
    }
    uint32_t GetLevelCount() const override { return static_cast<uint32_t>(m_vLevels.size()); }
    HRESULT GetLevelDesc(uint32_t level, GfxSurfaceDesc* desc) const override
    {
        if (desc == nullptr || level >= m_vLevels.size())
            return GFXERR_INVALIDCALL;
        *desc = {m_Format, GFX_RTYPE_SURFACE, m_uUsage, m_Pool, m_vLevels[level].m_uWidth, m_vLevels[level].m_uHeight};
        return S_OK;
    }
    // Locks a whole level; there is no way to ask for part of one. The result is cleared before
    // the level is checked, so a refused call leaves a null pointer and not an old one.
    HRESULT LockRect(uint32_t level, GfxLockedRect* locked, uint32_t) override
    {
        if (locked == nullptr)
            return GFXERR_INVALIDCALL;
        *locked = {0, nullptr};
        if (level >= m_vLevels.size())
            return GFXERR_INVALIDCALL;
        locked->m_iPitch = static_cast<int32_t>(m_vLevels[level].m_uPitch);
        locked->m_pBits = m_vLevels[level].m_vBytes.data();
        return S_OK;
    }
    HRESULT UnlockRect(uint32_t level) override
    {
        if (level >= m_vLevels.size())
            return GFXERR_INVALIDCALL;
        // There is one version for the whole texture, so unlocking a single level marks all levels
        // as changed.
        ++m_uVersion;
        return S_OK;
    }
    GfxPool GetPool() const override { return m_Pool; }

    uint32_t m_uUsage;
    GfxFormat m_Format;
    std::vector<Level> m_vLevels;
    uint64_t m_uVersion = 1;
};

class MemoryDeclaration final : public Child<GfxVertexDeclaration>
{
public:
    // Copies the elements, so the caller's array may go away after creation. The end mark is not
    // stored, and count leaves it out. Declarations go in the managed pool, where a living one
    // does not stop Reset.
    MemoryDeclaration(GfxDeviceBase* device, const GfxVertexElement* elements, uint32_t count)
        : Child(device, GFX_POOL_MANAGED), m_vElements(elements, elements + count)
    {
    }
    // The pointer stays the declaration's property and is good only while the declaration lives.
    const GfxVertexElement* GetElements(uint32_t* count) const override
    {
        if (count != nullptr)
            *count = static_cast<uint32_t>(m_vElements.size());
        return m_vElements.data();
    }
    std::vector<GfxVertexElement> m_vElements;
};

template <typename Interface>
class SourceShader final : public Child<Interface>
{
public:
    // Keeps its own copy of the source text. Like declarations, shaders are counted in the managed
    // pool and so may outlive a Reset.
    SourceShader(GfxDeviceBase* device, const char* source) : Child<Interface>(device, GFX_POOL_MANAGED), m_Source(source)
    {
    }
    const char* GetSource() const override { return m_Source.c_str(); }
    std::string m_Source;
};

// GfxUnknown and ChildCore are separate bases of the same object, so getting from one to the other
// takes a dynamic_cast. The result is null for a null pointer and for an object that was not built
// on ChildCore.
ChildCore* CoreOf(const GfxUnknown* object)
{
    return const_cast<ChildCore*>(dynamic_cast<const ChildCore*>(object));
}

// How many vertices or indices a number of primitives uses: 4 triangles take 12 as a list but 6 as
// a strip or fan, where each one after the first adds a single vertex. An unknown type gives 0,
// which the draw calls refuse.
uint32_t IndexCount(GfxPrimitiveType type, uint32_t primitives)
{
    switch (type)
    {
    case GFX_PT_POINTLIST: return primitives;
    case GFX_PT_LINELIST: return primitives * 2;
    case GFX_PT_LINESTRIP: return primitives + 1;
    case GFX_PT_TRIANGLELIST: return primitives * 3;
    case GFX_PT_TRIANGLESTRIP:
    case GFX_PT_TRIANGLEFAN: return primitives + 2;
    default: return 0;
    }
}

// The size of one element of a declaration. 0 marks a type this layer does not support, and
// CreateVertexDeclaration relies on that to refuse it.
uint32_t DeclTypeBytes(uint8_t type)
{
    switch (type)
    {
    case GFX_DECLTYPE_FLOAT1: return 4;
    case GFX_DECLTYPE_FLOAT2: return 8;
    case GFX_DECLTYPE_FLOAT3: return 12;
    case GFX_DECLTYPE_FLOAT4: return 16;
    case GFX_DECLTYPE_COLOR: return 4;
    default: return 0;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------

GfxDeviceBase::GfxDeviceBase(const GfxCaps& caps, const GfxPresentParameters& params)
    : m_Caps(caps), m_PresentParams(params), m_uRefs(1), m_uLive{0, 0, 0}, m_bLost(false), m_bCanReset(false),
      m_bInScene(false)
{
    m_State.SetDefaults(params.m_bEnableAutoDepthStencil);
}

GfxDeviceBase::~GfxDeviceBase() = default;

uint32_t GfxDeviceBase::AddRef() { return ++m_uRefs; }

// Every object with a caller's reference also holds one on the device, so the count reaches 0 only
// when the owner and all those objects have let go.
uint32_t GfxDeviceBase::Release()
{
    if (m_uRefs == 0)
        return 0;
    if (--m_uRefs > 0)
        return m_uRefs;
    // Objects that only a binding kept alive are destroyed here, and each reports back to the
    // device through ChildDestroyed. That has to happen before the delete, while the device and
    // its overrides are still whole.
    UnbindAll();
    delete this;
    return 0;
}

// Called from the constructor of each object. The reference taken here lets the owner release the
// device first and its buffers and textures later.
void GfxDeviceBase::ChildCreated(GfxPool pool)
{
    ++m_uRefs;
    // A pool value past the last one is counted as system memory. ChildReleased picks the slot in
    // the same way, so the two stay in balance.
    ++m_uLive[pool <= GFX_POOL_SYSTEMMEM ? pool : GFX_POOL_SYSTEMMEM];
}

void GfxDeviceBase::ChildDestroyed(const GfxUnknown* object) { OnObjectDestroyed(object); }

// Runs when the caller's last reference goes, even if a binding keeps the object alive. A
// default-pool texture that is released but still bound therefore does not stop Reset.
void GfxDeviceBase::ChildReleased(GfxPool pool)
{
    --m_uLive[pool <= GFX_POOL_SYSTEMMEM ? pool : GFX_POOL_SYSTEMMEM];
    // May delete the device, so nothing may touch a member after it.
    Release();
}

uint32_t GfxDeviceBase::LiveObjectCount(GfxPool pool) const
{
    return pool <= GFX_POOL_SYSTEMMEM ? m_uLive[pool] : 0;
}

// The hook that the device calls below run before their work, with up to three of their arguments.
// Any result but S_OK stops the call and becomes its result; this default lets everything through.
HRESULT GfxDeviceBase::OnCall(GfxCallKind, uint32_t, uint32_t, uint32_t) { return S_OK; }
void GfxDeviceBase::OnCallDone(GfxCallKind, HRESULT) {}
void GfxDeviceBase::OnObjectDestroyed(const GfxUnknown*) {}

// Each device call returns through here, on failure too, so OnCallDone sees every result. Creation
// calls refuse a null out pointer before OnCall, so OnCallDone can also come without an OnCall
// before it.
HRESULT GfxDeviceBase::Finish(GfxCallKind kind, HRESULT result)
{
    OnCallDone(kind, result);
    return result;
}

// Keeps objects of another device out of this one's state; the casts to the Memory classes further
// down depend on it. Null is not owned, so the setters test for null first where it means
// unbinding.
bool GfxDeviceBase::Owns(const GfxUnknown* object) const
{
    const ChildCore* core = CoreOf(object);
    return core != nullptr && core->Device() == this;
}

template <typename T>
void GfxDeviceBase::Rebind(T*& slot, T* object)
{
    // Setting the same object again changes no counts.
    if (slot == object)
        return;
    // The slot takes its new value before the old object is let go. BindUnref may destroy that
    // object, and by then the state must no longer point to it.
    if (object != nullptr)
        CoreOf(object)->BindRef();
    T* old = slot;
    slot = object;
    if (old != nullptr)
        CoreOf(old)->BindUnref();
}

// Empties every binding through Rebind, so each object gets its count back and the ones nobody
// else holds are destroyed. Simply clearing the pointers would leave those objects in memory for
// good.
void GfxDeviceBase::UnbindAll()
{
    for (GfxTexture*& texture : m_State.m_pTextures)
        Rebind<GfxTexture>(texture, nullptr);
    Rebind<GfxVertexBuffer>(m_State.m_pStream, nullptr);
    Rebind<GfxIndexBuffer>(m_State.m_pIndices, nullptr);
    Rebind<GfxVertexShader>(m_State.m_pVertexShader, nullptr);
    Rebind<GfxPixelShader>(m_State.m_pPixelShader, nullptr);
    Rebind<GfxVertexDeclaration>(m_State.m_pDeclaration, nullptr);
}

void GfxDeviceBase::SetLostState(bool lost, bool canReset)
{
    m_bLost = lost;
    // A device that is not lost cannot be waiting for a reset, so the second flag is kept only
    // together with the first.
    m_bCanReset = lost && canReset;
}

// ---------------------------------------------------------------------------------------
// Device-wide calls.

HRESULT GfxDeviceBase::GetDeviceCaps(GfxCaps* caps)
{
    HRESULT hr = OnCall(GFX_CALL_GET_DEVICE_CAPS);
    if (hr == S_OK)
    {
        if (caps == nullptr)
            hr = GFXERR_INVALIDCALL;
        else
            *caps = m_Caps;
    }
    return Finish(GFX_CALL_GET_DEVICE_CAPS, hr);
}

HRESULT GfxDeviceBase::TestCooperativeLevel()
{
    HRESULT hr = OnCall(GFX_CALL_TEST_COOPERATIVE_LEVEL);
    // Brings the lost flags up to date before they are read. It runs even when OnCall has refused
    // the call.
    UpdateLostState();
    // GFXERR_DEVICENOTRESET tells the caller that Reset may be tried now, GFXERR_DEVICELOST that
    // it has to go on waiting.
    if (hr == S_OK && m_bLost)
        hr = m_bCanReset ? GFXERR_DEVICENOTRESET : GFXERR_DEVICELOST;
    return Finish(GFX_CALL_TEST_COOPERATIVE_LEVEL, hr);
}

HRESULT GfxDeviceBase::Reset(const GfxPresentParameters* params)
{
    HRESULT hr = OnCall(GFX_CALL_RESET);
    if (hr != S_OK)
        return Finish(GFX_CALL_RESET, hr);
    UpdateLostState();
    if (params == nullptr || params->m_uBackBufferWidth == 0 || params->m_uBackBufferHeight == 0)
        return Finish(GFX_CALL_RESET, GFXERR_INVALIDCALL);
    // Default-pool objects do not survive a reset, so their owners must let go first.
    if (m_uLive[GFX_POOL_DEFAULT] > 0)
        return Finish(GFX_CALL_RESET, GFXERR_INVALIDCALL);
    // Comes after the argument and live object checks, so a caller that still holds default-pool
    // objects hears GFXERR_INVALIDCALL even while the device is lost.
    if (m_bLost && !m_bCanReset)
        return Finish(GFX_CALL_RESET, GFXERR_DEVICELOST);

    // The device does its own part first. If that fails, the parameters, bindings and state below
    // stay as they were, and a lost device stays lost.
    hr = DoReset(*params);
    if (GfxFailed(hr))
        return Finish(GFX_CALL_RESET, hr);
    m_PresentParams = *params;
    // The bindings are given back one by one before SetDefaults fills the state afresh, while the
    // pointers to the bound objects are still there to count down.
    UnbindAll();
    m_State.SetDefaults(params->m_bEnableAutoDepthStencil);
    m_bLost = false;
    m_bCanReset = false;
    // A scene left open when the device was lost ends here, so the next BeginScene is accepted.
    m_bInScene = false;
    return Finish(GFX_CALL_RESET, S_OK);
}

HRESULT GfxDeviceBase::Present()
{
    HRESULT hr = OnCall(GFX_CALL_PRESENT);
    UpdateLostState();
    if (hr == S_OK)
    {
        // Loss is reported ahead of an open scene. On a working device, Present between BeginScene
        // and EndScene is refused.
        if (m_bLost)
            hr = GFXERR_DEVICELOST;
        else if (m_bInScene)
            hr = GFXERR_INVALIDCALL;
        else
            hr = DoPresent();
    }
    return Finish(GFX_CALL_PRESENT, hr);
}

HRESULT GfxDeviceBase::GetBackBufferDesc(GfxSurfaceDesc* desc)
{
    HRESULT hr = OnCall(GFX_CALL_GET_BACK_BUFFER_DESC);
    if (hr == S_OK)
    {
        // The description is put together from the parameters of construction or of the last
        // successful Reset; no surface object stands behind it.
        if (desc == nullptr)
            hr = GFXERR_INVALIDCALL;
        else
            *desc = {m_PresentParams.m_BackBufferFormat, GFX_RTYPE_SURFACE, GFX_USAGE_RENDERTARGET, GFX_POOL_DEFAULT,
                     m_PresentParams.m_uBackBufferWidth, m_PresentParams.m_uBackBufferHeight};
    }
    return Finish(GFX_CALL_GET_BACK_BUFFER_DESC, hr);
}

// ---------------------------------------------------------------------------------------
// Creation.

HRESULT GfxDeviceBase::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, GfxPool pool,
                                          GfxVertexBuffer** out)
{
    // Checked ahead of the hook because the next step writes through out. From there on *out is
    // null until an object has really been made.
    if (out == nullptr)
        return Finish(GFX_CALL_CREATE_VERTEX_BUFFER, GFXERR_INVALIDCALL);
    *out = nullptr;
    HRESULT hr = OnCall(GFX_CALL_CREATE_VERTEX_BUFFER, length, usage, pool);
    if (hr != S_OK)
        return Finish(GFX_CALL_CREATE_VERTEX_BUFFER, hr);
    if (length == 0 || pool > GFX_POOL_SYSTEMMEM)
        return Finish(GFX_CALL_CREATE_VERTEX_BUFFER, GFXERR_INVALIDCALL);
    // A buffer of exactly 67108864 bytes is still allowed; one byte more is reported as lack of
    // video memory and not as a wrong argument.
    if (length > MAX_BUFFER_BYTES)
        return Finish(GFX_CALL_CREATE_VERTEX_BUFFER, GFXERR_OUTOFVIDEOMEMORY);
    *out = new MemoryVertexBuffer(this, length, usage, fvf, pool);
    return Finish(GFX_CALL_CREATE_VERTEX_BUFFER, S_OK);
}

// The usage argument is not kept for index buffers. What the hook sees in its place is the format,
// which decides whether an index takes two bytes or four.
HRESULT GfxDeviceBase::CreateIndexBuffer(uint32_t length, uint32_t, GfxFormat format, GfxPool pool,
                                         GfxIndexBuffer** out)
{
    if (out == nullptr)
        return Finish(GFX_CALL_CREATE_INDEX_BUFFER, GFXERR_INVALIDCALL);
    *out = nullptr;
    HRESULT hr = OnCall(GFX_CALL_CREATE_INDEX_BUFFER, length, format, pool);
    if (hr != S_OK)
        return Finish(GFX_CALL_CREATE_INDEX_BUFFER, hr);
    if (length == 0 || pool > GFX_POOL_SYSTEMMEM || (format != GFX_FMT_INDEX16 && format != GFX_FMT_INDEX32))
        return Finish(GFX_CALL_CREATE_INDEX_BUFFER, GFXERR_INVALIDCALL);
    if (length > MAX_BUFFER_BYTES)
        return Finish(GFX_CALL_CREATE_INDEX_BUFFER, GFXERR_OUTOFVIDEOMEMORY);
    *out = new MemoryIndexBuffer(this, length, format, pool);
    return Finish(GFX_CALL_CREATE_INDEX_BUFFER, S_OK);
}

HRESULT GfxDeviceBase::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                     GfxFormat format, GfxPool pool, GfxTexture** out)
{
    if (out == nullptr)
        return Finish(GFX_CALL_CREATE_TEXTURE, GFXERR_INVALIDCALL);
    *out = nullptr;
    HRESULT hr = OnCall(GFX_CALL_CREATE_TEXTURE, width, height, format);
    if (hr != S_OK)
        return Finish(GFX_CALL_CREATE_TEXTURE, hr);
    // Both sides are held to the limits in the caps before any size is worked out, and the format
    // must be one that TextureCodec can measure.
    if (width == 0 || height == 0 || width > m_Caps.m_uMaxTextureWidth || height > m_Caps.m_uMaxTextureHeight ||
        pool > GFX_POOL_SYSTEMMEM || !TextureCodec::IsTextureFormat(format))
        return Finish(GFX_CALL_CREATE_TEXTURE, GFXERR_INVALIDCALL);
    // The chain runs down to 1 x 1, so 256 x 64 has 9 levels: 256, 128, 64, 32, 16, 8, 4, 2 and 1
    // wide. Asking for 0 levels gives all of them, asking for more is refused.
    uint32_t full = TextureCodec::FullChainLength(width, height);
    if (levels == 0)
        levels = full;
    if (levels > full)
        return Finish(GFX_CALL_CREATE_TEXTURE, GFXERR_INVALIDCALL);

    // All checks are done by now and no path below returns early, so a half-built texture cannot
    // be left behind.
    MemoryTexture* texture = new MemoryTexture(this, usage, format, pool);
    texture->m_vLevels.resize(levels);
    for (uint32_t level = 0; level < levels; ++level)
    {
        MemoryTexture::Level& l = texture->m_vLevels[level];
        // The shorter side gets to 1 first and stays there: level 7 of 256 x 64 is 2 x 1, since 64
        // >> 7 is 0.
        l.m_uWidth = width >> level ? width >> level : 1;
        l.m_uHeight = height >> level ? height >> level : 1;
        uint64_t bytes;
        TextureCodec::LevelSize(format, l.m_uWidth, l.m_uHeight, &bytes, &l.m_uPitch);
        // New levels are filled with zero bytes, so a texture that is drawn before it is first
        // locked has defined contents.
        l.m_vBytes.assign(static_cast<size_t>(bytes), 0);
    }
    *out = texture;
    return Finish(GFX_CALL_CREATE_TEXTURE, S_OK);
}

HRESULT GfxDeviceBase::CreateVertexDeclaration(const GfxVertexElement* elements, GfxVertexDeclaration** out)
{
    if (out == nullptr)
        return Finish(GFX_CALL_CREATE_VERTEX_DECLARATION, GFXERR_INVALIDCALL);
    *out = nullptr;
    HRESULT hr = OnCall(GFX_CALL_CREATE_VERTEX_DECLARATION);
    if (hr != S_OK)
        return Finish(GFX_CALL_CREATE_VERTEX_DECLARATION, hr);
    if (elements == nullptr)
        return Finish(GFX_CALL_CREATE_VERTEX_DECLARATION, GFXERR_INVALIDCALL);
    uint32_t count = 0;
    // The count is tested before the element is read, which ends the walk when no end mark (stream
    // 0xFF) turns up. GFX_MAX_DECL_ELEMENTS elements followed by the mark are still accepted; one
    // element more is not.
    while (count <= GFX_MAX_DECL_ELEMENTS && elements[count].m_uStream != 0xFF)
    {
        const GfxVertexElement& e = elements[count];
        // Only stream 0 can be bound, so an element on another stream could not be supplied with
        // data.
        if (e.m_uStream != 0 || DeclTypeBytes(e.m_uType) == 0)
            return Finish(GFX_CALL_CREATE_VERTEX_DECLARATION, GFXERR_INVALIDCALL);
        ++count;
    }
    if (count > GFX_MAX_DECL_ELEMENTS)
        return Finish(GFX_CALL_CREATE_VERTEX_DECLARATION, GFXERR_INVALIDCALL);
    *out = new MemoryDeclaration(this, elements, count);
    return Finish(GFX_CALL_CREATE_VERTEX_DECLARATION, S_OK);
}

HRESULT GfxDeviceBase::CreateVertexShader(const char* source, GfxVertexShader** out)
{
    if (out == nullptr)
        return Finish(GFX_CALL_CREATE_VERTEX_SHADER, GFXERR_INVALIDCALL);
    *out = nullptr;
    HRESULT hr = OnCall(GFX_CALL_CREATE_VERTEX_SHADER);
    // The first argument tells DoCheckShader that this is a vertex shader. The object is made only
    // after an S_OK, so a source the device refuses leaves *out null.
    if (hr == S_OK)
        hr = source == nullptr ? GFXERR_INVALIDCALL : DoCheckShader(true, source);
    if (hr == S_OK)
        *out = new SourceShader<GfxVertexShader>(this, source);
    return Finish(GFX_CALL_CREATE_VERTEX_SHADER, hr);
}

HRESULT GfxDeviceBase::CreatePixelShader(const char* source, GfxPixelShader** out)
{
    if (out == nullptr)
        return Finish(GFX_CALL_CREATE_PIXEL_SHADER, GFXERR_INVALIDCALL);
    *out = nullptr;
    HRESULT hr = OnCall(GFX_CALL_CREATE_PIXEL_SHADER);
    // Same order as for vertex shaders, with false standing for a pixel shader.
    if (hr == S_OK)
        hr = source == nullptr ? GFXERR_INVALIDCALL : DoCheckShader(false, source);
    if (hr == S_OK)
        *out = new SourceShader<GfxPixelShader>(this, source);
    return Finish(GFX_CALL_CREATE_PIXEL_SHADER, hr);
}

// ---------------------------------------------------------------------------------------
// Bindings and state.

HRESULT GfxDeviceBase::SetVertexShader(GfxVertexShader* shader)
{
    HRESULT hr = OnCall(GFX_CALL_SET_VERTEX_SHADER);
    // A null shader passes this test and unbinds the current one; a shader made by another device
    // is refused and the old binding stays.
    if (hr == S_OK && shader != nullptr && !Owns(shader))
        hr = GFXERR_INVALIDCALL;
    if (hr == S_OK)
        Rebind(m_State.m_pVertexShader, shader);
    return Finish(GFX_CALL_SET_VERTEX_SHADER, hr);
}

HRESULT GfxDeviceBase::SetPixelShader(GfxPixelShader* shader)
{
    HRESULT hr = OnCall(GFX_CALL_SET_PIXEL_SHADER);
    if (hr == S_OK && shader != nullptr && !Owns(shader))
        hr = GFXERR_INVALIDCALL;
    if (hr == S_OK)
        Rebind(m_State.m_pPixelShader, shader);
    return Finish(GFX_CALL_SET_PIXEL_SHADER, hr);
}

HRESULT GfxDeviceBase::SetVertexDeclaration(GfxVertexDeclaration* declaration)
{
    HRESULT hr = OnCall(GFX_CALL_SET_VERTEX_DECLARATION);
    if (hr == S_OK && declaration != nullptr && !Owns(declaration))
        hr = GFXERR_INVALIDCALL;
    if (hr == S_OK)
    {
        Rebind(m_State.m_pDeclaration, declaration);
        // The declaration and the FVF shut each other out, and the last one set wins. After a null
        // declaration neither describes the vertices, and draws are refused until SetFVF or
        // another declaration is set.
        m_State.m_bUsesFVF = false;
    }
    return Finish(GFX_CALL_SET_VERTEX_DECLARATION, hr);
}

HRESULT GfxDeviceBase::SetFVF(uint32_t fvf)
{
    HRESULT hr = OnCall(GFX_CALL_SET_FVF, fvf);
    if (hr == S_OK)
    {
        // Any code is accepted here; one this layer cannot describe is refused when something is
        // drawn with it. The declaration stays bound but is not used while m_bUsesFVF is set.
        m_State.m_uFVF = fvf;
        m_State.m_bUsesFVF = true;
    }
    return Finish(GFX_CALL_SET_FVF, hr);
}

HRESULT GfxDeviceBase::SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count)
{
    HRESULT hr = OnCall(GFX_CALL_SET_VERTEX_SHADER_CONSTANT, start, count);
    // Testing count against the registers left avoids a sum that could wrap. With 8 registers,
    // start 6 leaves 2, so a count of 3 is refused. The first test on start keeps the subtraction
    // from going below 0.
    if (hr == S_OK && (data == nullptr || start > GFX_VS_CONSTANT_COUNT || count > GFX_VS_CONSTANT_COUNT - start))
        hr = GFXERR_INVALIDCALL;
    // A register is four floats, so 2 registers copy 32 bytes.
    if (hr == S_OK)
        std::memcpy(m_State.m_fVSConstants[start], data, sizeof(float) * 4 * count);
    return Finish(GFX_CALL_SET_VERTEX_SHADER_CONSTANT, hr);
}

HRESULT GfxDeviceBase::SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count)
{
    HRESULT hr = OnCall(GFX_CALL_SET_PIXEL_SHADER_CONSTANT, start, count);
    // The same range test as for vertex shaders, against the number of pixel shader registers.
    if (hr == S_OK && (data == nullptr || start > GFX_PS_CONSTANT_COUNT || count > GFX_PS_CONSTANT_COUNT - start))
        hr = GFXERR_INVALIDCALL;
    if (hr == S_OK)
        std::memcpy(m_State.m_fPSConstants[start], data, sizeof(float) * 4 * count);
    return Finish(GFX_CALL_SET_PIXEL_SHADER_CONSTANT, hr);
}

namespace
{

// The one place that ties a transform type to its matrix, shared by SetTransform and GetTransform.
// Texture matrices follow one another from GFX_TS_TEXTURE0; a type that has no matrix gives null.
Matrix4* TransformSlot(GfxDeviceState& state, GfxTransformType type)
{
    if (type == GFX_TS_WORLD)
        return &state.m_mWorld;
    if (type == GFX_TS_VIEW)
        return &state.m_mView;
    if (type == GFX_TS_PROJECTION)
        return &state.m_mProjection;
    if (type >= GFX_TS_TEXTURE0 && type < GFX_TS_TEXTURE0 + GFX_TEXTURE_MATRIX_COUNT)
        return &state.m_mTexture[type - GFX_TS_TEXTURE0];
    return nullptr;
}

}  // namespace

HRESULT GfxDeviceBase::SetTransform(GfxTransformType type, const Matrix4* matrix)
{
    HRESULT hr = OnCall(GFX_CALL_SET_TRANSFORM, type);
    Matrix4* slot = TransformSlot(m_State, type);
    // The slot may be null at this point, so it is tested here and used only if the call is still
    // good.
    if (hr == S_OK && (slot == nullptr || matrix == nullptr))
        hr = GFXERR_INVALIDCALL;
    if (hr == S_OK)
        *slot = *matrix;
    return Finish(GFX_CALL_SET_TRANSFORM, hr);
}

HRESULT GfxDeviceBase::GetTransform(GfxTransformType type, Matrix4* matrix)
{
    HRESULT hr = OnCall(GFX_CALL_GET_TRANSFORM, type);
    Matrix4* slot = TransformSlot(m_State, type);
    if (hr == S_OK && (slot == nullptr || matrix == nullptr))
        hr = GFXERR_INVALIDCALL;
    if (hr == S_OK)
        *matrix = *slot;
    return Finish(GFX_CALL_GET_TRANSFORM, hr);
}

HRESULT GfxDeviceBase::SetMaterial(const GfxMaterial* material)
{
    HRESULT hr = OnCall(GFX_CALL_SET_MATERIAL);
    if (hr == S_OK && material == nullptr)
        hr = GFXERR_INVALIDCALL;
    if (hr == S_OK)
        m_State.m_Material = *material;
    return Finish(GFX_CALL_SET_MATERIAL, hr);
}

// Stores the light without switching it on, and leaves a light that is on switched on; only
// LightEnable changes that.
HRESULT GfxDeviceBase::SetLight(uint32_t index, const GfxLight* light)
{
    HRESULT hr = OnCall(GFX_CALL_SET_LIGHT, index);
    if (hr == S_OK && (light == nullptr || index >= GFX_MAX_LIGHTS))
        hr = GFXERR_INVALIDCALL;
    if (hr == S_OK)
        m_State.m_Lights[index] = *light;
    return Finish(GFX_CALL_SET_LIGHT, hr);
}

HRESULT GfxDeviceBase::LightEnable(uint32_t index, bool enable)
{
    HRESULT hr = OnCall(GFX_CALL_LIGHT_ENABLE, index, enable ? 1u : 0u);
    if (hr == S_OK && index >= GFX_MAX_LIGHTS)
        hr = GFXERR_INVALIDCALL;
    if (hr == S_OK)
        m_State.m_bLightEnabled[index] = enable;
    return Finish(GFX_CALL_LIGHT_ENABLE, hr);
}

HRESULT GfxDeviceBase::SetRenderState(GfxRenderStateType state, uint32_t value)
{
    HRESULT hr = OnCall(GFX_CALL_SET_RENDER_STATE, state, value);
    // Only the index is checked, because it addresses the array. The value is stored as given.
    if (hr == S_OK && state >= GFX_RS_COUNT)
        hr = GFXERR_INVALIDCALL;
    if (hr == S_OK)
        m_State.m_uRenderState[state] = value;
    return Finish(GFX_CALL_SET_RENDER_STATE, hr);
}

HRESULT GfxDeviceBase::GetRenderState(GfxRenderStateType state, uint32_t* value)
{
    HRESULT hr = OnCall(GFX_CALL_GET_RENDER_STATE, state);
    if (hr == S_OK && (state >= GFX_RS_COUNT || value == nullptr))
        hr = GFXERR_INVALIDCALL;
    if (hr == S_OK)
        *value = m_State.m_uRenderState[state];
    return Finish(GFX_CALL_GET_RENDER_STATE, hr);
}

HRESULT GfxDeviceBase::SetTextureStageState(uint32_t stage, GfxTextureStageStateType type, uint32_t value)
{
    HRESULT hr = OnCall(GFX_CALL_SET_TEXTURE_STAGE_STATE, stage, type, value);
    // Both indices must be in range, as they address a table of stages by types.
    if (hr == S_OK && (stage >= GFX_MAX_STAGES || type >= GFX_TSS_COUNT))
        hr = GFXERR_INVALIDCALL;
    if (hr == S_OK)
        m_State.m_uStageState[stage][type] = value;
    return Finish(GFX_CALL_SET_TEXTURE_STAGE_STATE, hr);
}

HRESULT GfxDeviceBase::GetTextureStageState(uint32_t stage, GfxTextureStageStateType type, uint32_t* value)
{
    HRESULT hr = OnCall(GFX_CALL_GET_TEXTURE_STAGE_STATE, stage, type);
    if (hr == S_OK && (stage >= GFX_MAX_STAGES || type >= GFX_TSS_COUNT || value == nullptr))
        hr = GFXERR_INVALIDCALL;
    if (hr == S_OK)
        *value = m_State.m_uStageState[stage][type];
    return Finish(GFX_CALL_GET_TEXTURE_STAGE_STATE, hr);
}

HRESULT GfxDeviceBase::SetSamplerState(uint32_t sampler, GfxSamplerStateType type, uint32_t value)
{
    HRESULT hr = OnCall(GFX_CALL_SET_SAMPLER_STATE, sampler, type, value);
    if (hr == S_OK && (sampler >= GFX_MAX_STAGES || type >= GFX_SAMP_COUNT))
        hr = GFXERR_INVALIDCALL;
    if (hr == S_OK)
        m_State.m_uSamplerState[sampler][type] = value;
    return Finish(GFX_CALL_SET_SAMPLER_STATE, hr);
}

HRESULT GfxDeviceBase::GetSamplerState(uint32_t sampler, GfxSamplerStateType type, uint32_t* value)
{
    HRESULT hr = OnCall(GFX_CALL_GET_SAMPLER_STATE, sampler, type);
    if (hr == S_OK && (sampler >= GFX_MAX_STAGES || type >= GFX_SAMP_COUNT || value == nullptr))
        hr = GFXERR_INVALIDCALL;
    if (hr == S_OK)
        *value = m_State.m_uSamplerState[sampler][type];
    return Finish(GFX_CALL_GET_SAMPLER_STATE, hr);
}

HRESULT GfxDeviceBase::SetTexture(uint32_t stage, GfxTexture* texture)
{
    HRESULT hr = OnCall(GFX_CALL_SET_TEXTURE, stage);
    // The stage is checked before the texture because it picks the slot that Rebind writes to.
    if (hr == S_OK && (stage >= GFX_MAX_STAGES || (texture != nullptr && !Owns(texture))))
        hr = GFXERR_INVALIDCALL;
    if (hr == S_OK)
        Rebind(m_State.m_pTextures[stage], texture);
    return Finish(GFX_CALL_SET_TEXTURE, hr);
}

HRESULT GfxDeviceBase::SetStreamSource(uint32_t stream, GfxVertexBuffer* buffer, uint32_t offset, uint32_t stride)
{
    HRESULT hr = OnCall(GFX_CALL_SET_STREAM_SOURCE, stream, offset, stride);
    // There is a single stream. A null buffer is allowed and unbinds the current one.
    if (hr == S_OK && (stream != 0 || (buffer != nullptr && !Owns(buffer))))
        hr = GFXERR_INVALIDCALL;
    if (hr == S_OK)
    {
        // Rebind does nothing when the buffer is the same, but offset and stride are stored each
        // time, so one buffer can be drawn from different places. A stride of 0 is taken here and
        // refused by CheckDrawable.
        Rebind(m_State.m_pStream, buffer);
        m_State.m_uStreamOffset = offset;
        m_State.m_uStreamStride = stride;
    }
    return Finish(GFX_CALL_SET_STREAM_SOURCE, hr);
}

HRESULT GfxDeviceBase::SetIndices(GfxIndexBuffer* buffer)
{
    HRESULT hr = OnCall(GFX_CALL_SET_INDICES);
    if (hr == S_OK && buffer != nullptr && !Owns(buffer))
        hr = GFXERR_INVALIDCALL;
    if (hr == S_OK)
        Rebind(m_State.m_pIndices, buffer);
    return Finish(GFX_CALL_SET_INDICES, hr);
}

// ---------------------------------------------------------------------------------------
// Drawing.

uint32_t GfxDeviceBase::FvfStride(uint32_t fvf)
{
    GfxVertexLayout layout;
    // An FVF that cannot be described has a stride of 0.
    if (!DescribeLayout(fvf, nullptr, 0, true, &layout))
        return 0;
    // Adds up the parts that are present: position, normal, colour and one texture coordinate set
    // give 12 + 12 + 4 + 8 = 36 bytes, and a pretransformed position takes 16 instead of 12.
    uint32_t stride = layout.m_uPositionFloats * 4;
    if (layout.m_bHasNormal)
        stride += 12;
    if (layout.m_bHasColor)
        stride += 4;
    return stride + layout.m_uTexCoordSets * 8;
}

// Turns either kind of vertex description into one layout that the checks and the drawing code
// share. With usesFvf the elements are ignored, otherwise the fvf is. It returns false for
// anything the layout cannot express, and the layout may then be partly filled.
bool GfxDeviceBase::DescribeLayout(uint32_t fvf, const GfxVertexElement* elements, uint32_t elementCount, bool usesFvf,
                                   GfxVertexLayout* layout)
{
    *layout = {};
    if (usesFvf)
    {
        uint32_t position = fvf & GFX_FVF_POSITION_MASK;
        if (position != GFX_FVF_XYZ && position != GFX_FVF_XYZRHW)
            return false;
        // Only the bits this layer understands may be present.
        if (fvf & ~(GFX_FVF_POSITION_MASK | GFX_FVF_NORMAL | GFX_FVF_DIFFUSE | GFX_FVF_TEXCOUNT_MASK))
            return false;
        // The parts of an FVF vertex lie packed in a fixed order: position, normal, colour,
        // texture coordinates. For a pretransformed position with colour and one set, the colour
        // is at 16, the coordinates at 20, and the vertex is 28 bytes long.
        uint32_t offset = 0;
        layout->m_bPretransformed = position == GFX_FVF_XYZRHW;
        layout->m_uPositionFloats = layout->m_bPretransformed ? 4 : 3;
        offset += layout->m_uPositionFloats * 4;
        if (fvf & GFX_FVF_NORMAL)
        {
            layout->m_bHasNormal = true;
            layout->m_uNormalOffset = offset;
            offset += 12;
        }
        if (fvf & GFX_FVF_DIFFUSE)
        {
            layout->m_bHasColor = true;
            layout->m_uColorOffset = offset;
            offset += 4;
        }
        // The number of sets is held in the bits from 8 up. At most one set can be described.
        layout->m_uTexCoordSets = (fvf & GFX_FVF_TEXCOUNT_MASK) >> 8;
        if (layout->m_uTexCoordSets > 1)
            return false;
        // Filled in even when there are no sets, so readers must look at m_uTexCoordSets first.
        layout->m_uTexCoordOffset = offset;
        return true;
    }
    if (elements == nullptr)
        return false;
    // A declaration gives its own offsets, in any order. Only the position is required; each
    // element must be one of the four kinds below with usage index 0, and a single other one makes
    // the whole declaration unusable.
    bool hasPosition = false;
    for (uint32_t i = 0; i < elementCount; ++i)
    {
        const GfxVertexElement& e = elements[i];
        if (e.m_uUsage == GFX_DECLUSAGE_POSITION && e.m_uUsageIndex == 0 &&
            (e.m_uType == GFX_DECLTYPE_FLOAT3 || e.m_uType == GFX_DECLTYPE_FLOAT4))
        {
            hasPosition = true;
            layout->m_uPositionOffset = e.m_uOffset;
            // Four floats do not mark the position as pretransformed here; that flag is set only
            // for an FVF.
            layout->m_uPositionFloats = e.m_uType == GFX_DECLTYPE_FLOAT3 ? 3 : 4;
        }
        else if (e.m_uUsage == GFX_DECLUSAGE_NORMAL && e.m_uUsageIndex == 0 && e.m_uType == GFX_DECLTYPE_FLOAT3)
        {
            layout->m_bHasNormal = true;
            layout->m_uNormalOffset = e.m_uOffset;
        }
        else if (e.m_uUsage == GFX_DECLUSAGE_COLOR && e.m_uUsageIndex == 0 && e.m_uType == GFX_DECLTYPE_COLOR)
        {
            layout->m_bHasColor = true;
            layout->m_uColorOffset = e.m_uOffset;
        }
        else if (e.m_uUsage == GFX_DECLUSAGE_TEXCOORD && e.m_uUsageIndex == 0 && e.m_uType == GFX_DECLTYPE_FLOAT2)
        {
            layout->m_uTexCoordSets = 1;
            layout->m_uTexCoordOffset = e.m_uOffset;
        }
        else
        {
            return false;
        }
    }
    return hasPosition;
}

namespace
{

// Finds how far into a vertex the furthest part reaches. Adding up sizes would not do, since a
// declaration can leave gaps: a position at 0 and texture coordinates at 24 use 20 bytes but end
// at 32.
uint32_t LayoutBytes(const GfxVertexLayout& layout)
{
    uint32_t end = layout.m_uPositionOffset + layout.m_uPositionFloats * 4;
    if (layout.m_bHasNormal && layout.m_uNormalOffset + 12 > end)
        end = layout.m_uNormalOffset + 12;
    if (layout.m_bHasColor && layout.m_uColorOffset + 4 > end)
        end = layout.m_uColorOffset + 4;
    if (layout.m_uTexCoordSets > 0 && layout.m_uTexCoordOffset + 8 > end)
        end = layout.m_uTexCoordOffset + 8;
    return end;
}

}  // namespace

// Decides whether a draw may go to the device, and fills in the layout DoDraw needs on the way. It
// wants an open scene, a vertex description that can be understood, a stream with a stride and,
// for indexed draws, an index buffer.
HRESULT GfxDeviceBase::CheckDrawable(const GfxDrawCall& call, GfxVertexLayout* layout) const
{
    if (!m_bInScene)
        return GFXERR_INVALIDCALL;
    uint32_t elementCount = 0;
    const GfxVertexElement* elements =
        m_State.m_pDeclaration != nullptr ? m_State.m_pDeclaration->GetElements(&elementCount) : nullptr;
    if (!DescribeLayout(m_State.m_uFVF, elements, elementCount, m_State.m_bUsesFVF, layout))
        return GFXERR_INVALIDCALL;
    // The cast holds because SetStreamSource lets in only buffers this device owns, and those are
    // made by CreateVertexBuffer.
    const MemoryVertexBuffer* vb = static_cast<const MemoryVertexBuffer*>(m_State.m_pStream);
    if (vb == nullptr || m_State.m_uStreamStride == 0)
        return GFXERR_INVALIDCALL;

    // Every vertex a draw reads must lie inside the stream, or a device reading client
    // memory would run past it.
    uint64_t vertexBytes = LayoutBytes(*layout);
    uint64_t stride = m_State.m_uStreamStride;
    uint64_t base = m_State.m_uStreamOffset;
    uint64_t size = vb->m_vBytes.size();
    // A vertex must fit with the bytes its layout uses, not with a full stride. With stride 32, 20
    // used bytes and offset 0, vertex 2 ends at 84, so a buffer of 84 bytes is enough.
    auto vertexInside = [&](int64_t vertex) {
        return vertex >= 0 && base + static_cast<uint64_t>(vertex) * stride + vertexBytes <= size;
    };

    // The vertices follow one another, so checking the last is enough: two listed triangles from
    // vertex 10 use 6 vertices, up to 15.
    if (!call.m_bIndexed)
        return vertexInside(static_cast<int64_t>(call.m_uStartVertex) + call.m_uElementCount - 1) ? S_OK
                                                                                                  : GFXERR_INVALIDCALL;

    const MemoryIndexBuffer* ib = static_cast<const MemoryIndexBuffer*>(m_State.m_pIndices);
    if (ib == nullptr)
        return GFXERR_INVALIDCALL;
    uint32_t indexBytes = ib->m_Format == GFX_FMT_INDEX16 ? 2 : 4;
    // The index range itself has to lie inside the index buffer before any index is read. Start 30
    // with 6 two-byte indices needs 72 bytes.
    if ((static_cast<uint64_t>(call.m_uStartIndex) + call.m_uElementCount) * indexBytes > ib->m_vBytes.size())
        return GFXERR_INVALIDCALL;
    const uint8_t* indices = ib->m_vBytes.data() + static_cast<size_t>(call.m_uStartIndex) * indexBytes;
    // Indices can come in any order, so each is looked at, and the cost of the check grows with
    // the draw. The caller's minimum index and vertex count are not relied on.
    for (uint32_t i = 0; i < call.m_uElementCount; ++i)
    {
        uint32_t index;
        if (indexBytes == 2)
        {
            uint16_t v;
            // Copied out with memcpy because the buffer is plain bytes, which may not be read
            // through a pointer to another type.
            std::memcpy(&v, indices + 2 * i, 2);
            index = v;
        }
        else
        {
            std::memcpy(&index, indices + 4 * i, 4);
        }
        // The base may be negative, so the sum is signed: base -4 turns index 10 into vertex 6,
        // while index 3 becomes -1 and is refused.
        if (!vertexInside(static_cast<int64_t>(call.m_iBaseVertex) + index))
            return GFXERR_INVALIDCALL;
    }
    return S_OK;
}

HRESULT GfxDeviceBase::DrawPrimitive(GfxPrimitiveType type, uint32_t startVertex, uint32_t primitiveCount)
{
    HRESULT hr = OnCall(GFX_CALL_DRAW_PRIMITIVE, type, startVertex, primitiveCount);
    // On a lost device hr is still S_OK here, so the draw reports success without doing anything.
    // Its arguments are not checked in that case.
    if (hr != S_OK || m_bLost)
        return Finish(GFX_CALL_DRAW_PRIMITIVE, hr);
    GfxDrawCall call{};
    call.m_bIndexed = false;
    call.m_Type = type;
    call.m_uStartVertex = startVertex;
    call.m_uPrimitiveCount = primitiveCount;
    call.m_uElementCount = IndexCount(type, primitiveCount);
    // An element count of 0 means an unknown primitive type. The upper limit keeps IndexCount
    // within 32 bits: 1 << 24 triangles make 50331648 indices. The count above is worked out first
    // but not used if this test fails.
    if (primitiveCount == 0 || call.m_uElementCount == 0 || primitiveCount > (1u << 24))
        return Finish(GFX_CALL_DRAW_PRIMITIVE, GFXERR_INVALIDCALL);
    GfxVertexLayout layout;
    hr = CheckDrawable(call, &layout);
    // DoDraw gives no result that is looked at; once the checks pass, the call counts as a
    // success.
    if (hr == S_OK)
        DoDraw(call, layout);
    return Finish(GFX_CALL_DRAW_PRIMITIVE, hr);
}

HRESULT GfxDeviceBase::DrawIndexedPrimitive(GfxPrimitiveType type, int32_t baseVertex, uint32_t minIndex,
                                            uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount)
{
    HRESULT hr = OnCall(GFX_CALL_DRAW_INDEXED_PRIMITIVE, type, startIndex, primitiveCount);
    if (hr != S_OK || m_bLost)
        return Finish(GFX_CALL_DRAW_INDEXED_PRIMITIVE, hr);
    GfxDrawCall call{};
    call.m_bIndexed = true;
    call.m_Type = type;
    call.m_iBaseVertex = baseVertex;
    // This and the vertex count are passed on for the device to use; CheckDrawable does not
    // compare them with the indices.
    call.m_uMinIndex = minIndex;
    call.m_uVertexCount = vertexCount;
    call.m_uStartIndex = startIndex;
    call.m_uPrimitiveCount = primitiveCount;
    call.m_uElementCount = IndexCount(type, primitiveCount);
    if (primitiveCount == 0 || call.m_uElementCount == 0 || primitiveCount > (1u << 24))
        return Finish(GFX_CALL_DRAW_INDEXED_PRIMITIVE, GFXERR_INVALIDCALL);
    GfxVertexLayout layout;
    hr = CheckDrawable(call, &layout);
    if (hr == S_OK)
        DoDraw(call, layout);
    return Finish(GFX_CALL_DRAW_INDEXED_PRIMITIVE, hr);
}

HRESULT GfxDeviceBase::Clear(uint32_t count, const GfxRect* rects, uint32_t flags, GfxColor color, float z,
                             uint32_t stencil)
{
    HRESULT hr = OnCall(GFX_CALL_CLEAR, flags, color, stencil);
    if (hr != S_OK || m_bLost)
        return Finish(GFX_CALL_CLEAR, hr);
    bool hasDepth = m_PresentParams.m_bEnableAutoDepthStencil;
    // Clearing works on the whole target, so any rectangle is refused. Depth and stencil can be
    // cleared only if the device has its automatic depth buffer; otherwise the whole call fails,
    // even if the colour was asked for too.
    if (count != 0 || rects != nullptr || (flags & ~(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL)) ||
        (!hasDepth && (flags & (GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL))))
        return Finish(GFX_CALL_CLEAR, GFXERR_INVALIDCALL);
    DoClear(flags, color, z, stencil);
    return Finish(GFX_CALL_CLEAR, S_OK);
}

HRESULT GfxDeviceBase::BeginScene()
{
    HRESULT hr = OnCall(GFX_CALL_BEGIN_SCENE);
    // Scenes do not nest: a second BeginScene before EndScene fails and leaves the first one open.
    if (hr == S_OK && m_bInScene)
        hr = GFXERR_INVALIDCALL;
    if (hr == S_OK)
        m_bInScene = true;
    return Finish(GFX_CALL_BEGIN_SCENE, hr);
}

HRESULT GfxDeviceBase::EndScene()
{
    HRESULT hr = OnCall(GFX_CALL_END_SCENE);
    // An EndScene that has no open scene to close is refused.
    if (hr == S_OK && !m_bInScene)
        hr = GFXERR_INVALIDCALL;
    if (hr == S_OK)
        m_bInScene = false;
    return Finish(GFX_CALL_END_SCENE, hr);
}

// ---------------------------------------------------------------------------------------
// Access to object bytes.

const uint8_t* GfxDeviceBase::BufferBytes(const GfxVertexBuffer* buffer) const
{
    // The bytes still belong to the buffer, so the pointer is good only while the buffer lives.
    // The ownership test comes before the cast, which is valid only for this device's own buffers.
    return buffer != nullptr && Owns(buffer) ? static_cast<const MemoryVertexBuffer*>(buffer)->m_vBytes.data()
                                             : nullptr;
}

const uint8_t* GfxDeviceBase::BufferBytes(const GfxIndexBuffer* buffer) const
{
    return buffer != nullptr && Owns(buffer) ? static_cast<const MemoryIndexBuffer*>(buffer)->m_vBytes.data()
                                             : nullptr;
}

const uint8_t* GfxDeviceBase::TextureLevelBytes(const GfxTexture* texture, uint32_t level, uint32_t* size) const
{
    // Set to 0 first, so a null result comes with a size of 0 whichever check fails. The size
    // pointer itself may be null.
    if (size != nullptr)
        *size = 0;
    if (texture == nullptr || !Owns(texture))
        return nullptr;
    const MemoryTexture* t = static_cast<const MemoryTexture*>(texture);
    if (level >= t->m_vLevels.size())
        return nullptr;
    if (size != nullptr)
        *size = static_cast<uint32_t>(t->m_vLevels[level].m_vBytes.size());
    return t->m_vLevels[level].m_vBytes.data();
}

uint64_t GfxDeviceBase::TextureVersion(const GfxTexture* texture) const
{
    // Real versions start at 1, so 0 can only mean a null texture or one from another device.
    return texture != nullptr && Owns(texture) ? static_cast<const MemoryTexture*>(texture)->m_uVersion : 0;
}

uint64_t GfxDeviceBase::BufferVersion(const GfxUnknown* buffer) const
{
    if (buffer == nullptr || !Owns(buffer))
        return 0;
    // Vertex and index buffers share no class that holds the version, so each type is tried in
    // turn. Another object of this device, such as a texture, passes the ownership test and ends
    // up with 0.
    if (const MemoryVertexBuffer* vb = dynamic_cast<const MemoryVertexBuffer*>(buffer))
        return vb->m_uVersion;
    if (const MemoryIndexBuffer* ib = dynamic_cast<const MemoryIndexBuffer*>(buffer))
        return ib->m_uVersion;
    return 0;
}
