#include "MessageLoop.h"

#include <memory>

#include <juce_events/juce_events.h>

namespace Hosting
{
bool FlushMessages(int timeoutMilliseconds)
{
    auto* messageManager = juce::MessageManager::getInstance();
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMilliseconds;

    // The queue is first in, first out: once a marker posted now has arrived, so has everything
    // posted before it. Each round catches what the previous round's messages posted.
    constexpr int rounds = 3;
    for (int round = 0; round < rounds; ++round)
    {
        auto arrived = std::make_shared<bool>(false);
        juce::MessageManager::callAsync([arrived] { *arrived = true; });
        while (!*arrived)
        {
            if (juce::Time::getMillisecondCounter() > deadline)
                return false;
            messageManager->runDispatchLoopUntil(1);
        }
    }
    return true;
}
} // namespace Hosting
