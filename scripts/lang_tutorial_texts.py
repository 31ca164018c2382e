#!/usr/bin/env python3
"""Appends a "TID_TUTORIAL_<category>_<page>" text to both language tables for
every page the tutorial hint table (src/app/tutorial/TutorialHintTable.cpp)
reaches: pages firstText .. firstText + pages - 1 of each row. Ids already in a
table keep their index (their text is refreshed); new ones go after the last
index. Running it again changes nothing unless a text here changed.

usage: scripts/lang_tutorial_texts.py   (from the repository root)
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LANG = os.path.join(ROOT, "data", "data.bin", "gen", "lang")
TABLE = os.path.join(ROOT, "src", "app", "tutorial", "TutorialHintTable.cpp")

# Texts we have written; other pages get a numbered hint until they are.
KNOWN = {
    (1, 0): ("Drag a card onto the field to send it into battle!",
             "Faites glisser une carte sur le terrain pour l'envoyer au combat !"),
    (1, 6): ("Knock down a tower to earn a crown.", "Abattez une tour pour gagner une couronne."),
    (1, 7): ("Well done! Now take the last tower.", "Bravo ! Prenez maintenant la dernière tour."),
    (1, 8): ("You won your first battle!", "Vous avez gagné votre premier combat !"),
    # The second battle: mana, costs and the sling.
    (10, 0): ("Your mana fills slowly now: spend it wisely.", "Votre mana se remplit lentement : dépensez-le avec soin."),
    (10, 2): ("Each card shows what it costs.", "Chaque carte indique son coût."),
    (10, 4): ("Wait until your mana bar reaches the cost.", "Attendez que la barre de mana atteigne le coût."),
    (10, 8): ("Pull back and let go to launch!", "Tirez puis relâchez pour lancer !"),
    (10, 9): ("Well played! On to the next battle.", "Bien joué ! En route vers le prochain combat."),
    (10, 10): ("So close! Try again.", "Presque ! Réessayez."),
    # The third battle: matching units.
    (20, 0): ("Some units beat others.", "Certaines unités en battent d'autres."),
    (20, 1): ("Mix your cards to break through!", "Variez vos cartes pour percer !"),
    (20, 4): ("Great mix! You won.", "Beau mélange ! Vous avez gagné."),
    (20, 5): ("Not this time. Mix your cards and try again.", "Pas cette fois. Variez vos cartes et réessayez."),
    # The fourth battle: the event bar.
    (30, 0): ("This is the event bar.", "Voici la barre d'événement."),
    (30, 1): ("Hits fill it up.", "Vos coups la remplissent."),
    (30, 2): ("When it is full, you get a special item.", "Pleine, elle vous donne un objet spécial."),
    (30, 3): ("Use it at the right moment!", "Utilisez-le au bon moment !"),
    (30, 4): ("Victory! You know the basics now.", "Victoire ! Vous connaissez les bases."),
    (30, 5): ("Defeat... The event bar can turn a battle.", "Défaite... La barre d'événement peut tout changer."),
    # The first challenge battle: the sling, a stronger card, two cards.
    (100, 0): ("Pull the sling back to aim.", "Tirez la fronde vers l'arrière pour viser."),
    (100, 1): ("Let go to launch your unit!", "Relâchez pour lancer votre unité !"),
    (100, 2): ("Good shots! Now knock out the units coming at you.",
               "Beaux tirs ! Renversez maintenant les unités qui arrivent."),
    (100, 3): ("A new card: this one hits harder.", "Une nouvelle carte : elle frappe plus fort."),
    (100, 4): ("Stop the units coming at you.", "Arrêtez les unités qui foncent sur vous."),
    (100, 5): ("Two cards now.", "Deux cartes maintenant."),
    (100, 6): ("One blocks, the other attacks.", "L'une bloque, l'autre attaque."),
    (100, 7): ("Score three times to win!", "Marquez trois fois pour gagner !"),
    (100, 8): ("Hit that unit before it reaches you!", "Touchez cette unité avant qu'elle ne vous atteigne !"),
    # The second challenge battle: the event bar and its items.
    (105, 0): ("Every hit fills the event bar.", "Chaque coup remplit la barre d'événement."),
    (105, 1): ("Fill it up to earn a special item!", "Remplissez-la pour gagner un objet spécial !"),
    (105, 2): ("Halfway there!", "À mi-chemin !"),
    (105, 3): ("When the bar is full...", "Quand la barre est pleine..."),
    (105, 4): ("...an item is yours.", "...un objet est à vous."),
    (105, 5): ("Keep hitting!", "Continuez à frapper !"),
    (105, 6): ("Now the items keep coming.", "Maintenant les objets s'enchaînent."),
    (105, 7): ("Use each one well!", "Utilisez chacun avec soin !"),
    # The third challenge battle: a real match.
    (110, 0): ("Time for a real battle.", "Place à un vrai combat."),
    (110, 1): ("Take down the opponent's towers!", "Abattez les tours de l'adversaire !"),
    # Between the battles: the hub's guide (chests, deck, upgrade, next battle).
    (4, 0): ("You have new cards! Put them into your deck.", "Vous avez de nouvelles cartes ! Placez-les dans votre deck."),
    (4, 3): ("Your deck is ready!", "Votre deck est prêt !"),
    (5, 0): ("Tap a card to see it and upgrade it.", "Touchez une carte pour la voir et l'améliorer."),
    (5, 2): ("Upgraded! Stronger cards win battles.", "Améliorée ! Des cartes plus fortes gagnent les combats."),
    (6, 0): ("Ready? Tap Battle for your next fight!", "Prêt ? Touchez Combat pour le prochain combat !"),
    (12, 0): ("More cards! Add them to your deck.", "Encore des cartes ! Ajoutez-les à votre deck."),
    (12, 1): ("Hold a card, then drag it onto a deck card to swap them.",
              "Maintenez une carte, puis faites-la glisser sur une carte du deck pour les échanger."),
    (12, 2): ("Great deck! Let's battle.", "Super deck ! Au combat."),
    (13, 0): ("Your next battle is waiting: tap Battle!", "Votre prochain combat vous attend : touchez Combat !"),
    (21, 0): ("Chests take time to unlock: start another one now!",
              "Les coffres mettent du temps à s'ouvrir : lancez-en un autre maintenant !"),
    (21, 4): ("Start unlocking: the chest opens when its timer ends.",
              "Lancez l'ouverture : le coffre s'ouvre à la fin de son minuteur."),
    (22, 0): ("Fill all eight places in your deck.", "Remplissez les huit places de votre deck."),
    (22, 1): ("Your deck still has room: add a card.", "Votre deck a encore de la place : ajoutez une carte."),
    (22, 2): ("A full deck! You're ready.", "Un deck complet ! Vous êtes prêt."),
    (23, 0): ("Tap Battle when you're ready.", "Touchez Combat quand vous êtes prêt."),
    (31, 0): ("You've learned the basics!", "Vous connaissez les bases !"),
    (31, 1): ("Win battles to earn trophies and chests.", "Gagnez des combats pour obtenir des trophées et des coffres."),
    (31, 2): ("Climb the trophy road to reach new arenas.", "Grimpez la route des trophées pour atteindre de nouvelles arènes."),
    (32, 2): ("Nice name! Good luck in battle.", "Joli nom ! Bonne chance au combat."),
    (200, 0): ("Tap here to continue.", "Touchez ici pour continuer."),
}


def pages():
    row = re.compile(r"^\s*\{(-?\d+(?:,\s*-?\d+){12})\},")
    out = []
    with open(TABLE, encoding="utf-8") as f:
        for line in f:
            m = row.match(line)
            if not m:
                continue
            values = [int(v) for v in m.group(1).split(",")]
            category, _, count, first = values[:4]
            for page in range(first, first + count):
                if (category, page) not in out:
                    out.append((category, page))
    if not out:
        sys.exit("no hint rows found in " + TABLE)
    return out


def update(path, column, wanted):
    with open(path, encoding="utf-8") as f:
        lines = f.read().rstrip("\n").split("\n")
    by_id = {}
    last = -1
    for n, line in enumerate(lines):
        if not line or line.startswith("#"):
            continue
        index, tid, _ = line.split("\t", 2)
        by_id[tid] = n
        last = max(last, int(index))
    for category, page in wanted:
        tid = "TID_TUTORIAL_%d_%d" % (category, page)
        pair = KNOWN.get((category, page),
                         ("Hint %d.%d" % (category, page), "Astuce %d.%d" % (category, page)))
        if tid in by_id:
            index = lines[by_id[tid]].split("\t", 1)[0]
            lines[by_id[tid]] = "%s\t%s\t%s" % (index, tid, pair[column])
        else:
            last += 1
            lines.append("%d\t%s\t%s" % (last, tid, pair[column]))
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def main():
    wanted = pages()
    update(os.path.join(LANG, "en.bin.lang.tsv"), 0, wanted)
    update(os.path.join(LANG, "fr.bin.lang.tsv"), 1, wanted)


if __name__ == "__main__":
    main()
