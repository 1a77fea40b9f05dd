#include "GuardedParameters.h"

#include <cmath>

namespace kalvex
{
namespace
{
// JUCE's parameter classes keep both setValue and the stored value private, so an
// override can neither call the original nor store the value through a public
// function (those all end in setValue again). An explicit instantiation is the one
// place where the language does not check access, so the pointers to the three
// stored values are taken there, once, and nowhere else.
template <typename Tag, typename Tag::Type member>
struct StoredValueOf
{
    friend constexpr typename Tag::Type storedValue (Tag) { return member; }
};

struct FloatValue
{
    using Type = std::atomic<float> juce::AudioParameterFloat::*;
    friend constexpr Type storedValue (FloatValue);
};

struct ChoiceValue
{
    using Type = std::atomic<float> juce::AudioParameterChoice::*;
    friend constexpr Type storedValue (ChoiceValue);
};

struct BoolValue
{
    using Type = std::atomic<float> juce::AudioParameterBool::*;
    friend constexpr Type storedValue (BoolValue);
};

template struct StoredValueOf<FloatValue, &juce::AudioParameterFloat::value>;
template struct StoredValueOf<ChoiceValue, &juce::AudioParameterChoice::value>;
template struct StoredValueOf<BoolValue, &juce::AudioParameterBool::value>;
} // namespace

// Each body is JUCE's own, behind the check.
void FloatParameter::setValue (float newValue)
{
    if (! std::isfinite (newValue))
        return;

    this->*storedValue (FloatValue {}) = convertFrom0to1 (newValue);
    valueChanged (get());
}

void ChoiceParameter::setValue (float newValue)
{
    if (! std::isfinite (newValue))
        return;

    this->*storedValue (ChoiceValue {}) = convertFrom0to1 (newValue);
    valueChanged (getIndex());
}

void BoolParameter::setValue (float newValue)
{
    if (! std::isfinite (newValue))
        return;

    this->*storedValue (BoolValue {}) = newValue;
    valueChanged (get());
}
} // namespace kalvex
