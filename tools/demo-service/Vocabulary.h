#pragma once

#include <string>
#include <vector>

// The words the demo world is made of: people, teams, towns, the annual races
// and the two race series. Plain tables; Catalogue combines them.
namespace vocabulary {

struct Distance
{
    std::string name;
    int baseSeconds; // a strong amateur's time, the yardstick for generated results
};

struct Discipline
{
    std::string category; // the value of "category" in requests and replies
    std::string label;
    std::vector<Distance> distances;
    std::vector<std::string> equipment; // "what to bring" list of the race page
};

struct AnnualRace
{
    std::string title;
    std::string category;
    std::string location; // empty: the organiser has not announced the venue yet
    std::string organizer; // empty: no organiser named
    std::string about;
};

struct Series
{
    std::string slug;
    std::string title;
    std::string category;
    std::string organizer;
    std::string region;
    std::vector<std::string> stageTowns; // one stage per town, in season order
};

extern const std::vector<std::string> maleFirstNames;
extern const std::vector<std::string> femaleFirstNames;
// Male forms; every one of them takes "а" for the female form.
extern const std::vector<std::string> surnames;
extern const std::vector<std::string> malePatronymics;
extern const std::vector<std::string> femalePatronymics;
extern const std::vector<std::string> teams;
extern const std::vector<std::string> cities;
extern const std::vector<std::string> bioOpenings;
extern const std::vector<std::string> bioFacts;
extern const std::vector<Discipline> disciplines;
extern const std::vector<AnnualRace> annualRaces;
extern const std::vector<Series> series;

const Discipline &discipline(const std::string &category);

} // namespace vocabulary
