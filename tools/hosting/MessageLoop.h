#pragma once

// Hosted plug-ins answer some calls later, through the message loop: a VST3 reports a new latency
// with an asynchronous restartComponent. An offline host has no running loop, so it pumps one.
namespace Hosting
{
// Delivers everything posted to the message queue so far, and what those messages post in turn
// (a few rounds deep). False if that took longer than the timeout.
bool FlushMessages(int timeoutMilliseconds = 2000);
} // namespace Hosting
