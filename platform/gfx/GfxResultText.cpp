// The table of known result codes.
#include "platform/gfx/GfxResultText.h"

namespace
{

// Turns result codes into text through one constant table. Name and Description both look the code
// up with Find, and each substitutes its own fallback string when there is no entry, so callers
// get a non-null pointer to static text they must not free.
struct ResultText
{
    HRESULT m_Code;
    const char* m_pName;
    const char* m_pDescription;
};

constexpr ResultText RESULT_TEXTS[] = {
    {S_OK, "S_OK", "The operation completed successfully"},
    {S_FALSE, "S_FALSE", "The operation completed with a negative answer"},
    {E_NOTIMPL, "E_NOTIMPL", "Not implemented"},
    {E_FAIL, "E_FAIL", "Unspecified error"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY", "Ran out of memory"},
    {E_INVALIDARG, "E_INVALIDARG", "An invalid parameter was passed"},
    {GFX_E_FILENOTFOUND, "GFX_E_FILENOTFOUND", "The system cannot find the file specified"},
    {GFXERR_DEVICELOST, "GFXERR_DEVICELOST", "Device lost"},
    {GFXERR_DEVICENOTRESET, "GFXERR_DEVICENOTRESET", "Device not reset"},
    {GFXERR_NOTAVAILABLE, "GFXERR_NOTAVAILABLE", "Not available"},
    {GFXERR_INVALIDCALL, "GFXERR_INVALIDCALL", "Invalid call"},
    {GFXERR_OUTOFVIDEOMEMORY, "GFXERR_OUTOFVIDEOMEMORY", "Out of video memory"},
    {GFXERR_INVALIDDATA, "GFXERR_INVALIDDATA", "Invalid data"},
};

// Linear search on the exact code, so S_FALSE is not folded into S_OK although both count as
// success. The returned entry lives as long as the program; null means the code is not listed.
const ResultText* Find(HRESULT code)
{
    for (const ResultText& text : RESULT_TEXTS)
    {
        if (text.m_Code == code)
            return &text;
    }
    return nullptr;
}

}  // namespace

const char* GfxResultText::Name(HRESULT code)
{
    const ResultText* text = Find(code);
    return text != nullptr ? text->m_pName : "Unknown";
}

const char* GfxResultText::Description(HRESULT code)
{
    const ResultText* text = Find(code);
    return text != nullptr ? text->m_pDescription : "n/a";
}
