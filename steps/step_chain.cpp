/*
 * Routes each event by eventType to the step's handlers and resets elapsedUs on a head. At the end
 * it prints the name, or else the class name, with the elapsed seconds, then passes the event on.
 */
#include "step_chain.h"

#include <cstring>
#include <iomanip>
#include <iostream>

void StepBase::process(varRef& event)
{
    switch (event["eventType"].rInt()) {
    case STEP_END: onEnd(event); return;
    case STEP_DATA: onData(event); return;
    case STEP_HEAD:
        elapsedUs = 0;
        onHead(event);
        return;
    default: passOn(event); return;
    }
}

void StepBase::onEnd(varRef& event)
{
    std::cout << std::setw(10) << (name.empty() ? std::string(className()) : name) << " time = " << std::setw(10)
              << static_cast<float>(elapsedUs * 0.000001) << " sec \n";
    passOn(event);
}
