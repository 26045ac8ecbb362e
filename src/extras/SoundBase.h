#pragma once
// The sound registry: every effect clip under its fixed name, all played once on the one
// audio source of the same object, whose volume is the sound switch. The object survives
// scene loads. The scene's music object is made here too.
#include <memory>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Component.h"
#include "engine/Ref.h"

namespace eng {
class GameObject;
class Resources;
class Scene;
}  // namespace eng

namespace riverpop {

class SoundBase : public eng::Component {
  public:
    using Clip = std::shared_ptr<const eng::AudioClip>;

    Clip click;
    std::vector<Clip> combo = std::vector<Clip>(6);
    std::vector<Clip> swish = std::vector<Clip>(2);
    Clip bug;
    Clip bugDissapier;
    Clip pops;
    Clip boiling;
    Clip hit;
    Clip kreakWheel;
    Clip spark;
    Clip winSound;
    Clip gameOver;
    Clip scoringStar;
    Clip scoring;
    Clip alert;
    Clip aplauds;
    Clip OutOfMoves;
    Clip Boom;
    Clip black_hole;

    void awake() override;
    void onDestroy() override;

    // The audio source beside the registry (the effects' volume), or none.
    eng::AudioSource* source() const;
    // Plays the clip once on that source; overlapping plays all sound.
    void Play(const Clip& clip);

    // Makes the object "SoundBase" with its audio source and every field filled from the
    // scene's resources (registering our synthesised clips first where absent). A live
    // registry of the same scene is returned instead of making a second one.
    static eng::GameObject* Create(eng::Scene& scene);
    // Makes the object "Music": an audio source looping the clip "music", surviving scene
    // loads and playing on through them. Its volume is the "Music" setting; a live music
    // object of the same scene is returned as it is.
    static eng::GameObject* CreateMusic(eng::Scene& scene);

    // The clip names of the registry's fields, arrays expanded ("combo0" … "swish1").
    static std::vector<const char*> FieldClipNames();

  private:
    void fill(const eng::Resources& res);
};

}  // namespace riverpop
